// The program's frame: entry, start-up and shutdown.
#pragma once

// The panel handles, the status line and the unsaved-download question are
// app/frame.h and the refresh of the views app/refresh.h, the parts of the
// frame that the lower folders use; the main panel's own commands are
// app/window_commands.h.
#include "app/frame.h"
#include "app/refresh.h"
#include "app/window_commands.h"

// The program's entry: 0 after a normal exit, -1 when the run-time or a panel
// cannot be loaded.
int talverionMain(int argc, char** argv);

// Loads the three panels from the panel file in the program's directory;
// 0, or -1 when one of them fails (nothing is shown then).
int loadPanels();
void startUp_Init();
void end_saveInformation();

// Every unit that owns globals back to its start-up state, through the
// unit's own reset function; the panels and the record store's memory stay.
// Start-up runs it before the settings file is read; test fixtures run it
// before each test.
void resetProgramState();
