// The program's command line: options that answer at once (help, version)
// and the record file to open after start-up. Read before any window or
// display exists, so that --help works on a console without a desktop.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    bool exitNow = false; // the answer is printed; no window is opened
    int exitCode = 0;     // 0 for --help and --version, 2 for a wrong command line
    std::string out;      // for standard output
    std::string err;      // for standard error
    std::string file;     // the record file to open into set 1, or empty
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, char** argv);

// The usage of the runs without a window (--download, --convert), a part of
// the help text.
extern const char* const kHeadlessUsage;

// The usage text that --help prints.
std::string commandLineUsage();

// "TALVERION 2.00", what --version prints (without the line end).
std::string programVersionText();
