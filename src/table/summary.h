// The name field and the four-line summary of each record set, and the name
// tips that show a long name in full.
#pragma once

#include "records/store.h"            // fileName, the name the summary shows
extern const int arrFileCtrlID[2][2]; // [set]: name field, summary box

void setFile_description(signed char set);
void updateNameTips();
