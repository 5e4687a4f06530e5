#include "files/record_file.h"

// Not built yet: the issue that owns this unit fills it in.
void SaveFileCallBack(int, int, void*, int) {  }
void LoadFileCallBack(int, int, void*, int) {  }
void load_file(signed char) {  }
int BuildFileValStr(std::FILE*, double, signed char) { return 0; }
double GetFileVal(const char*) { return 0.0; }
