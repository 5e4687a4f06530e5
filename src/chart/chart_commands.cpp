#include "chart/chart_commands.h"

// Not built yet: the issue that owns this unit fills it in.
int xAxisTimeRecordsCallBack(int, int, int, void*, int, int) { return 0; }
int cRedrawCallBack(int, int, int, void*, int, int) { return 0; }
void mRedrawCallBack(int, int, void*, int) {  }
int cClearCallBack(int, int, int, void*, int, int) { return 0; }
void zoomStyleCallBack(int, int, void*, int) {  }
