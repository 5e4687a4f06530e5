#include "table/summary.h"

// Not built yet: the issue that owns this unit fills it in.
char fileName[260] = "";
void setFile_description(signed char) {  }
void updateNameTips() {  }
