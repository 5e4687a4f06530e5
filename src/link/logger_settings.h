// The logger settings panel: ID, sample interval and clock of the logger.
#pragma once

#include <string>

void LoggerSetting(int menuBar, int menuItem, void* callbackData, int panel);
int pSetLoggerCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
int cLogExitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int setIDCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int synPCTimeCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int setSampleRateCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SampleRatecRtcCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SampleRateHMSCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// 1 when a text may be sent as the logger's ID: 1 to 11 characters, all
// visible ASCII (no blank, no NUL or other control character), the whole
// text read.
int loggerIdValid(const std::string& text);

// What the user is told when an ID breaks that rule.
extern const char* const kLoggerIdRule;
