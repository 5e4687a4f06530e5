#include "chart/printing.h"

// Not built yet: the issue that owns this unit fills it in.
void PrintGraph(int, int, void*, int) {  }
