#include "exchange/operations.h"

// Not built yet: the issue that owns this unit fills it in.
void AutoConnectCallBack(int, int, void*, int) {  }
int dataloggerInfoCallBack(int, int, int, void*, int, int) { return 0; }
int cDownloadCallBack(int, int, int, void*, int, int) { return 0; }
int QuitDownloadCallBack(int, int, int, void*, int, int) { return 0; }
