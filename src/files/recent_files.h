// The last record files loaded or saved, newest first, as items of the File
// menu (choosing one is RecentFileCallBack of files/record_file.h). The list is
// kept in the settings file in a section of its own:
//
//   [RecentFiles]
//   File1 = /home/anna/Documents/office.txt
//   ...
#pragma once

#include <string>

#include "rt/ini.h"

constexpr int kRecentFiles = 8;
inline constexpr const char* kRecentSection = "RecentFiles";

extern std::string recentFiles[kRecentFiles]; // newest first; empty entries end the list
extern int recentCount;

// Puts a path at the top of the list (moving it there when it was already
// in it; the oldest falls off a full list) and updates the menu.
void noteRecentFile(const std::string& path);
void removeRecentFile(const std::string& path);
// Shows the list in the File menu: one item per file, "(none)" dimmed when
// the list is empty.
void updateRecentMenu();

// The settings file's part: mode 0 reads the list from the object, mode 1
// puts it there. 1 when mode 1 changed the object (the list differs from
// what the file holds), else 0.
int syncRecentFiles(rt::IniText ini, signed char mode);
