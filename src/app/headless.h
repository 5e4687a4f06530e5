// Downloads and conversions from the command line, with no window: for people
// who collect from many loggers by script. The run uses the program's own
// start-up, exchange with the logger and record file code; only the boxes are
// answered here (printed to standard error, questions answered No) and no
// panel is ever shown.
#pragma once

#include <string>

#include "app/command_line.h"
#include "app/exit_codes.h"

// True when the arguments ask for a run without a window (--download,
// --convert, or one of their options, before any "--").
bool isHeadlessRequest(int argc, char** argv);

// Reads the arguments after the program name into *options; false with the
// reason in *error when they are no valid request.
bool parseHeadlessOptions(int argc, char** argv, HeadlessOptions* options, std::string* error);

// The whole run from main, once the command line asked for it: run-time on
// the offscreen platform, panels, start-up and the task. Returns the exit
// code.
int headlessMain(int argc, char** argv, const HeadlessOptions& options);

// Runs the task on the loaded panels after start-up; a download runs the
// event loop until it is over. Returns the exit code.
int runHeadless(const HeadlessOptions& options);

// Who writes a record set as CSV: 0 when the file was written. The program's
// own CSV export unless another is set (tests); nullptr sets it back.
using CsvWriter = int (*)(signed char set, const std::string& path);
void setCsvWriter(CsvWriter writer);
