// Event numbers and handler signatures of the run-time layer.
//
// Handlers are plain functions named in the panel file. Control handlers get
// (panel, control, event, callback data, two event data words), panel handlers
// (panel, event, callback data, two event data words), menu handlers (menu bar,
// menu item, callback data, panel). Control and panel handlers return 0.
#pragma once

namespace rt {

enum Event {
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
    EVENT_TIMER_TICK = 15,
    EVENT_LEFT_CLICK_UP = 34,
    EVENT_ZOOM = 40,
    EVENT_AXIS_VAL_CHANGE = 41,
};

using CtrlCallback = int (*)(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
using PanelCallback = int (*)(int panel, int event, void* callbackData, int eventData1, int eventData2);
using MenuCallback = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// One entry of the program's handler table: the name the panel file uses and
// the function of the matching kind (exactly one of the three is set).
struct Handler {
    const char* name;
    CtrlCallback control = nullptr;
    PanelCallback panel = nullptr;
    MenuCallback menu = nullptr;
    // Menu handlers may add this one: it runs each time a menu that holds an
    // item bound to the handler is about to open, before the menu shows, so
    // that the items' texts and marks are up to date when the user sees them.
    // It gets the first such item of the menu.
    MenuCallback menuOpening = nullptr;
};

// An integer id of the program and the object name it has in the panel file.
struct IdName {
    int id;
    const char* objectName;
};

} // namespace rt
