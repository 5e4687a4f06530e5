// Where the windows were: the main window's place, size and maximised state,
// and the places and sizes of the History, Loggers and report windows and the
// archive's dialogs, kept in the settings file's own section [Window] from
// one run to the next.
#pragma once

#include "rt/ini.h"
#include "rt/panel.h"

namespace window_keys {
inline constexpr const char* kWindow = "Window";
inline constexpr const char* kLeft = "Left";
inline constexpr const char* kTop = "Top";
inline constexpr const char* kWidth = "Width";
inline constexpr const char* kHeight = "Height";
inline constexpr const char* kMaximized = "Maximized";
} // namespace window_keys

// The place read from the settings file at start-up; valid when the file
// gave all four numbers.
struct SavedWindowPlace {
    bool valid = false;
    rt::PanelPlace place;
};
extern SavedWindowPlace savedWindowPlace;

// Start-up: takes [Window] from the settings file (nothing when the section
// or one of its numbers is missing; for the other windows keys such as
// HistoryLeft, HistoryTop, HistoryWidth and HistoryHeight).
void readWindowPlace(rt::IniText ini);
// Exit: puts the window's place into [Window] when the user moved, resized,
// maximised or restored the window during this run, and the place of every
// other window that was opened and left elsewhere than it opened. Returns 1
// when the settings object changed.
int writeWindowPlace(rt::IniText ini);
// Puts the main panel at the saved place (or centred on the primary screen)
// and shows it; from then on every other window opens inside the free area
// of the main window's screen, at its saved place where there is one.
void showMainWindow();
void resetWindowPlace();
