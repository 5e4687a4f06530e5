// The program's own directory, the user's folders, starting another program.
#pragma once

#include <functional>
#include <string>

namespace rt {

// The directory of the executable, also before the application object
// exists; tests may point it elsewhere.
std::string GetProjectDir();
void setProjectDirOverride(const std::string& dir); // empty restores
std::string MakePathname(const std::string& dir, const std::string& file);

// A file the program ships: next to the executable (a build tree, a portable
// folder), else in ../share/<subdir> beside the executable's folder (an
// installed, staged or moved tree). When neither holds it, the path next to
// the executable, so that whoever opens it reports that path.
std::string findDataFile(const std::string& file, const std::string& subdir);

// The user's folder for the settings of program `name`:
// $XDG_CONFIG_HOME/name, or ~/.config/name when that variable is unset,
// empty or not an absolute path. Not created here.
std::string userConfigDir(const std::string& name);
// True when the folder exists and this user may create files in it.
bool dirWritable(const std::string& dir);
// Copies a file, creating the target's folder; false when that fails.
// An existing target is left alone (and counts as a failure).
bool copyFileNew(const std::string& from, const std::string& to);

// The user's documents folder, created when missing (failure ignored).
std::string documentsFolder();
// Points the documents folder elsewhere (tests); empty restores.
void setDocumentsFolderOverride(const std::string& dir);
bool MakeDir(const std::string& dir);
bool fileExists(const std::string& path);

// Starts a program with arguments and returns at once; false when it could
// not be started.
bool LaunchExecutable(const std::string& program, const std::string& argument);
// Starts a program with an argument and returns at once, and watches it:
// when it cannot be started or ends with a status other than 0 (xdg-open
// that finds no program for the file), `failed` runs later on the event
// thread, outside any handler. A program still running when this one ends
// is left running (a viewer the user has open).
void LaunchExecutableWatched(const std::string& program, const std::string& argument, std::function<void()> failed);
// Programs started that way that have not ended yet (for checks).
int watchedLaunchesRunning();

} // namespace rt
