// The second peer of the start-up benchmark: TALVERION's own main window and
// nothing of the program behind it. It starts as TALVERION starts (the
// second thread, the application object, the three panels from the panel
// file next to the executable) and shows the main panel centred, but reads
// no settings file, prepares no record sets and looks for no logger. Its
// time is what the window itself costs; TALVERION's time above it is the
// program's own start-up. It reports "idle" as TALVERION does under
// TALVERION_REPORT_IDLE; without it, the window stays up to be looked at.
#include <cstdlib>

#include "app/shell.h"
#include "rt/background.h"
#include "rt/panel.h"

int main(int argc, char** argv)
{
    struct BackgroundWorkEnds {
        ~BackgroundWorkEnds() { rt::finishBackgroundWork(); }
    } backgroundWorkEnds;
    rt::beginBackgroundStartUp(panelFilePath());
    if (rt::InitRunTime(argc, argv) == 0)
        return 1;
    rt::warmUpInBackground();
    if (loadPanels() < 0)
        return 1;
    rt::CenterPanel(hMainPanel);
    rt::DisplayPanel(hMainPanel);
    if (std::getenv("TALVERION_REPORT_IDLE"))
        rt::reportIdleWhenShown();
    rt::RunUserInterface();
    rt::DiscardPanel(hMainPanel);
    return 0;
}
