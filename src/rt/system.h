// The program's own directory, the user's folders, starting another program.
#pragma once

#include <string>

namespace rt {

// The directory of the executable; tests may point it elsewhere.
std::string GetProjectDir();
void setProjectDirOverride(const std::string& dir); // empty restores
std::string MakePathname(const std::string& dir, const std::string& file);

// The user's documents folder, created when missing (failure ignored).
std::string documentsFolder();
// Points the documents folder elsewhere (tests); empty restores.
void setDocumentsFolderOverride(const std::string& dir);
bool MakeDir(const std::string& dir);
bool fileExists(const std::string& path);

// Starts a program with arguments and returns at once; false when it could
// not be started.
bool LaunchExecutable(const std::string& program, const std::string& argument);

} // namespace rt
