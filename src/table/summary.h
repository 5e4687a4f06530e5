// The name field and the four-line summary of each record set, and the name
// tips that show a long name in full.
#pragma once

extern char fileName[260];
extern const int arrFileCtrlID[2][2]; // [set]: name field, summary box

void setFile_description(signed char set);
void updateNameTips();
