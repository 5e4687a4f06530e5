#include "app/window_commands.h"

#include <string>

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
    // installed tree; the desktop's viewer shows it. Where there is no viewer
    // (a bare desktop, no xdg-open), the user is told where the file is, so
    // that it can be opened some other way.
    const std::string manual = rt::findDataFile(kManualFile, "doc/talverion");
    if (!rt::fileExists(manual)) {
        rt::MessagePopup("Manual", "The manual is missing. It belongs here:\n" + manual);
        return;
    }
    rt::LaunchExecutableWatched("xdg-open", manual, [manual] {
        rt::MessagePopup("Manual",
                         "No program to show PDF files was found on this PC.\nThe manual is here:\n" + manual);
    });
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

std::string askFileToWrite(const std::string& title, const std::string& fileType, const std::string& name)
{
    const std::string folder = rt::documentsFolder();
    rt::MakeDir(folder);
    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileSave, folder, name, fileType, title, &path))
        return {};
    if (rt::fileExists(path) && !rt::ConfirmPopup("Warning!", "File  " + path + "  existed. Replace it?"))
        return {};
    return path;
}
