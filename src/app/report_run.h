// The ventilation report of a record set: Chart > Report... in the window and
// --report FILE without one. The figures, the files and the window are the
// report's own (report/hookup.h); this reads the set and answers the user.
#pragma once

#include <string>

#include "app/command_line.h"
#include "report/hookup.h"

// The readings of a record set (0 or 1) as the report takes them.
report::ReportInput reportInputOfSet(signed char set);

// The report's settings of a run without a window: the settings file's, with
// the limits and occupied hours of the command line in their place.
report::ReportSettings reportSettingsFor(const HeadlessOptions& options);

// Writes the report files a run without a window asked for (--pdf, --json)
// and names each on standard error. `done` is the run's status when they are
// written: a report of part of its input keeps the status that says so.
int writeReportOfRun(const report::ReportInput& input, const HeadlessOptions& options, int done);

// The program's file box for the report window's Save buttons, in the
// documents folder with a name of the logger and the period of its readings
// (first and last clock value); asks before replacing a file. The chosen
// path, or empty.
std::string askReportFile(const std::string& loggerId, unsigned int first, unsigned int last, const std::string& title,
                          const std::string& fileType);

// Chart > Report...: the report window of set 1, or of the set the user
// picks when both hold readings.
void ReportCallBack(int menuBar, int menuItem, void* callbackData, int panel);
