#include "chart/y_axes.h"

// Not built yet: the issue that owns this unit fills it in.
void update_yAxis(unsigned char) {  }
int mDataChartCallBack(int, int, int, void*, int, int) { return 0; }
int mDataChart_2CallBack(int, int, int, void*, int, int) { return 0; }
int cCursorCallBack(int, int, int, void*, int, int) { return 0; }
