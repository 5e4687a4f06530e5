#include "app/window_commands.h"

#include "chart/y_axes.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"

const char* const kManualFile = "TLV4150QR.pdf";

void ExitProgram(int, int, void*, int)
{
    if (confirmDataClear())
        rt::QuitUserInterface(0);
}

void ManualCallBack(int, int, void*, int)
{
    // The manual sits next to the executable, or in share/doc/talverion of an
    // installed tree; the desktop's viewer shows it. Whether a viewer could
    // be started is not reported.
    rt::LaunchExecutable("xdg-open", rt::findDataFile(kManualFile, "doc/talverion"));
}

void AboutCallBack(int, int, void*, int) { rt::MessagePopup("About...", "  Talverion Ver 2.00  \n"); }

int pMonitorCallBack(int panel, int event, void*, int, int)
{
    switch (event) {
    case rt::EVENT_CLOSE: ExitProgram(rt::GetPanelMenuBar(panel), MENU_EXIT, nullptr, panel); break;
    case rt::EVENT_PANEL_SIZE:
        rt::SetActiveCtrl(panel, MAINPANEL_CO2AXIS);
        update_yAxis(1);
        break;
    default: break;
    }
    return 0;
}
