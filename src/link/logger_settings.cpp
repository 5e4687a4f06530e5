#include "link/logger_settings.h"

// Not built yet: the issue that owns this unit fills it in.
void LoggerSetting(int, int, void*, int) {  }
int pSetLoggerCallBack(int, int, void*, int, int) { return 0; }
int cLogExitCallBack(int, int, int, void*, int, int) { return 0; }
int setIDCallBack(int, int, int, void*, int, int) { return 0; }
int synPCTimeCallBack(int, int, int, void*, int, int) { return 0; }
int setSampleRateCallBack(int, int, int, void*, int, int) { return 0; }
int SampleRatecRtcCallBack(int, int, int, void*, int, int) { return 0; }
int SampleRateHMSCallBack(int, int, int, void*, int, int) { return 0; }
