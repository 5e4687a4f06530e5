// Where the main window was: its place, size and maximised state, kept in
// the settings file's own section [Window] from one run to the next.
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
// or one of its numbers is missing).
void readWindowPlace(rt::IniText ini);
// Exit: puts the window's place into [Window] when the user moved, resized,
// maximised or restored the window during this run. Returns 1 when the
// settings object changed.
int writeWindowPlace(rt::IniText ini);
// Puts the main panel at the saved place (or centred on the primary screen)
// and shows it.
void showMainWindow();
void resetWindowPlace();
