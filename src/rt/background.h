// Start-up work that needs no window, done on a second thread while the
// first one makes the application object and the panels: the program has
// two cores to start on, and the peer that starts a plain window uses one.
#pragma once

#include <string>

namespace rt {

// Starts the second thread before the application object is made. It loads
// the plugins that the application object will load for a window on an X
// display and reads the font configuration, then reads and parses the panel
// file: LoadPanel takes that result (waiting for it if need be) when asked
// for the same file.
void beginBackgroundStartUp(const std::string& panelFile);

// Tells the second thread that the application object exists: it goes on to
// load what the first window will ask Qt for anyway (the list of the
// system's fonts, the image-format plugins, the local time zone).
void warmUpInBackground();

// Ends the second thread's work and waits for it. The run-time calls it before
// the event thread first waits for events (the event loop, a box): Qt ends the
// process from there when the X server goes, tearing down Qt's own objects
// that the thread may be using. The program calls it before it returns from
// main or exits. Safe to call more than once.
void finishBackgroundWork();

} // namespace rt
