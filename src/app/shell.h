// The program's frame: entry, start-up and shutdown, the status line, the
// question that guards an unsaved download, and the main panel's own commands.
#pragma once

// Status line colours.
constexpr int kColorRed = 0xFF0000;
constexpr int kColorBlue = 0x0000FF;

// Panel handles, loaded once and kept for the whole run.
extern int hMainPanel;
extern int hSetPanel;
extern int hProgressPanel;

// The program's entry: 0 after a normal exit, -1 when the run-time or a panel
// cannot be loaded.
int talverionMain(int argc, char** argv);

// Loads the three panels from the panel file in the program's directory;
// 0, or -1 when one of them fails (nothing is shown then).
int loadPanels();
void startUp_Init();
void end_saveInformation();

// Both record sets empty, nothing connected, nothing waiting to be saved,
// and the chart and table drawn empty: the data state after start-up.
void clearAllRecordSets();

void sendUserMessage(const char* text, int color);

// The unsaved-download check run before a command that would discard set 0:
// 1 to go on, 0 when the user answered No.
int confirmDataClear();

void ExitProgram(int menuBar, int menuItem, void* callbackData, int panel);
void ManualCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void AboutCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int pMonitorCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Name of the manual shipped next to the executable.
extern const char* const kManualFile;
