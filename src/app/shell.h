// The program's top: entry, start-up and shutdown.
#pragma once

#include <string>

// The panel handles, the status line and the unsaved-download question are
// frame/frame.h and the road to the views frame/refresh.h, the shared ground
// that the lower folders use; the main panel's own commands are
// app/window_commands.h.
#include "app/window_commands.h"
#include "frame/frame.h"
#include "frame/refresh.h"

// The program's entry: 0 after a normal exit, -1 when the run-time or a panel
// cannot be loaded.
int talverionMain(int argc, char** argv);

// The panel file: next to the executable, else in ../share/talverion.
std::string panelFilePath();
// Loads the three panels from the panel file and lets record files be
// dropped on the main panel; 0, or -1 when one of them fails (nothing is
// shown then).
int loadPanels();
void startUp_Init();
// Start-up once the panels are loaded: startUp_Init, the main panel shown,
// then the record file given on the command line opened into set 1 or, when
// there is none, the automatic connect.
void startProgram(const std::string& file);

// Opens a record file as the Load command does, after the unsaved-download
// question: into set 0 or set 1 (the window's "Set 1" and "Set 2"). Used for
// the file named on the command line and for files dropped on the window.
bool openRecordFile(const std::string& path, signed char set);
// The controls of the window's set-2 area (its trace labels and swatches,
// name field, name tip and summary): a file dropped there goes into set 1.
bool isSetTwoArea(int ctrl);
void end_saveInformation();

// Every unit that owns globals back to its start-up state, through the
// unit's own reset function; the panels and the record store's memory stay.
// Start-up runs it before the settings file is read; test fixtures run it
// before each test.
void resetProgramState();
