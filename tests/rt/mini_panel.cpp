/*
 * Forwards the panel's button commits and timer ticks to two replaceable hooks, doing nothing
 * while a hook is empty. The panel is registered and loaded on first use.
 */
#include "mini_panel.h"

#include "rt/events.h"
#include "rt/panel.h"

namespace mini {

std::function<void()> onButton;
std::function<void()> onTick;

namespace {

int buttonHandler(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT && onButton)
        onButton();
    return 0;
}

int tickHandler(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_TIMER_TICK && onTick)
        onTick();
    return 0;
}

const rt::Handler kHandlers[] = {
    {"onButton", buttonHandler},
    {"onTick", tickHandler},
};
const rt::IdName kCtrls[] = {{BUTTON, "BUTTON"}, {TABLE, "TABLE"}, {LIST, "LIST"}, {TIMER, "TIMER"}};

} // namespace

int panel()
{
    static int handle = 0;
    // Only a positive handle counts as loaded; after any other result the next call tries again.
    if (handle <= 0) {
        rt::setHandlerTable(kHandlers);
        rt::setPanelIds(kResource, kCtrls, {});
        handle = rt::LoadPanel(0, TALVERION_SOURCE_DIR "/tests/rt/data/mini.uir", kResource);
    }
    return handle;
}

} // namespace mini
