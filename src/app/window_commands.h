// The main panel's own commands: Exit, the manual, About, and the panel's
// close and resize events.
#pragma once

void ExitProgram(int menuBar, int menuItem, void* callbackData, int panel);
void ManualCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void AboutCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Name of the manual shipped next to the executable.
extern const char* const kManualFile;
