// The main panel's own commands: Exit, the manual, About, and the panel's
// close and resize events.
#pragma once

#include <string>

void ExitProgram(int menuBar, int menuItem, void* callbackData, int panel);
void ManualCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void AboutCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Asks where to write a file of the window's (a report, a picture of the
// history): the file box in the documents folder, made on demand, with
// `name` proposed, and the question before an existing file is replaced.
// Empty when the user cancelled.
std::string askFileToWrite(const std::string& title, const std::string& fileType, const std::string& name);

// Name of the manual shipped next to the executable.
extern const char* const kManualFile;
