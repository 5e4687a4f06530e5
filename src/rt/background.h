// Start-up work that needs no window, done on a second thread while the
// first one makes the application object and the panels: the program has
// two cores to start on, and the peer that starts a plain window uses one.
#pragma once

#include <string>

namespace rt {

// Starts the second thread before the application object is made: it loads
// the X11 platform plugin that the application object will load for a
// window on an X display, then reads and parses the panel file. LoadPanel
// takes that result (waiting for it if need be) when asked for the same file.
void beginBackgroundStartUp(const std::string& panelFile);

// Loads what the first window will ask Qt for anyway, on a second thread:
// the image-format plugins (Qt loads them all before it reads the style's
// own pictures), the list of the system's fonts and the local time zone.
// Call after InitRunTime.
void warmUpInBackground();

// Waits for the second thread's work. The program calls it before it
// returns from main or exits: Qt's own objects that the thread uses are torn
// down then. Safe to call more than once.
void finishBackgroundWork();

} // namespace rt
