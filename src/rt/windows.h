// The windows beyond the panels (the History, Loggers and report windows, the
// dialogs and boxes): each opens inside the free area of a screen, and those
// the program names open where the user left them in the run before.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rt/panel.h"

namespace rt {

// The program's memory of window places (its settings file). `nameOf` gives
// the name a window is kept under from its class name ("" keeps none);
// `saved` the place kept for a name; `keep` takes a window's place when it
// is hidden (or at exit, keepOpenWindowPlaces).
struct WindowPlaces {
    std::function<std::string(const std::string& className)> nameOf;
    std::function<std::optional<PanelPlace>(const std::string& name)> saved;
    std::function<void(const std::string& name, const PanelPlace& place)> keep;
};

// From now on every window that is not the main panel opens inside the free
// area (less panels and task bars) of the main panel's screen, or of the
// screen its kept place lies on; shrunk to that area where it is larger.
void keepWindowsOnScreen(int mainPanel, WindowPlaces places);
// Hands the places of the named windows still open to `keep` (at exit,
// before they are closed).
void keepOpenWindowPlaces();

} // namespace rt
