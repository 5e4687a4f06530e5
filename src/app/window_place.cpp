#include "app/window_place.h"

#include "frame/frame.h"

SavedWindowPlace savedWindowPlace;

namespace {

using namespace window_keys;

// The place the window was shown at in this run; none until it is shown,
// so that a run without a window (or a test) never writes a place.
bool shown = false;
rt::PanelPlace shownPlace;

} // namespace

void resetWindowPlace()
{
    savedWindowPlace = {};
    shown = false;
    shownPlace = {};
}

void readWindowPlace(rt::IniText ini)
{
    savedWindowPlace = {};
    rt::PanelPlace p;
    int maximized = 0;
    const bool all =
        rt::Ini_GetInt(ini, kWindow, kLeft, &p.left) > 0 && rt::Ini_GetInt(ini, kWindow, kTop, &p.top) > 0 &&
        rt::Ini_GetInt(ini, kWindow, kWidth, &p.width) > 0 && rt::Ini_GetInt(ini, kWindow, kHeight, &p.height) > 0;
    if (!all || p.width <= 0 || p.height <= 0)
        return;
    if (rt::Ini_GetInt(ini, kWindow, kMaximized, &maximized) > 0)
        p.maximized = maximized != 0;
    savedWindowPlace = {true, p};
}

void showMainWindow()
{
    if (savedWindowPlace.valid)
        rt::SetPanelPlace(hMainPanel, savedWindowPlace.place);
    else
        rt::CenterPanel(hMainPanel);
    rt::DisplayPanel(hMainPanel);
    shownPlace = rt::GetPanelPlace(hMainPanel);
    shown = true;
}

int writeWindowPlace(rt::IniText ini)
{
    if (!shown)
        return 0;
    const rt::PanelPlace now = rt::GetPanelPlace(hMainPanel);
    // A window left where it was shown changes nothing, even when the file
    // holds another place (one that lies on no screen any more).
    if (now == shownPlace || now.width <= 0 || now.height <= 0)
        return 0;
    int changed = 0;
    const struct {
        const char* key;
        int value;
    } items[] = {{kLeft, now.left},
                 {kTop, now.top},
                 {kWidth, now.width},
                 {kHeight, now.height},
                 {kMaximized, now.maximized ? 1 : 0}};
    for (const auto& item : items) {
        int stored = 0;
        if (rt::Ini_GetInt(ini, kWindow, item.key, &stored) > 0 && stored == item.value)
            continue;
        rt::Ini_PutInt(ini, kWindow, item.key, item.value);
        changed = 1;
    }
    return changed;
}
