#include "files/csv_export.h"

#include <ctime>
#include <string>

#include "files/csv_format.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "records/store.h"
#include "rt/clock.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

const char* const kExportError = "CSV Export Error! ";

bool holdsPoints(int set) { return (set == 0 ? fileFirst : fileSecond) && loggedLength[set] > 0; }

// The proposed name: the set's record file with .csv, or the time now.
std::string proposedName(int set)
{
    std::string name = rt::GetCtrlText(hMainPanel, set == 0 ? MAINPANEL_NAME_0 : MAINPANEL_NAME_1);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.empty() || name == "*") {
        const std::tm now = rt::localNow();
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &now);
        name = buf;
    }
    return name + ".csv";
}

} // namespace

void ExportCsvCallBack(int, int menuItem, void*, int)
{
    const int set = menuItem == MENU_CSV_2 ? 1 : 0;
    const std::string shown = std::to_string(set + 1); // the window counts sets from 1
    if (!holdsPoints(set)) {
        const std::string text = "Nothing to export: set " + shown + " holds no points.";
        sendUserMessage(text.c_str(), kColorRed);
        rt::MessagePopup("Warning!", text);
        return;
    }
    sendUserMessage("", kColorBlue);
    const std::string folder = rt::documentsFolder();
    rt::MakeDir(folder);
    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileSave, folder, proposedName(set), "CSV files(*.csv)",
                             "Export set " + shown + " as CSV", &path))
        return;
    if (rt::fileExists(path) && !rt::ConfirmPopup("Warning!", "File  " + path + "  existed. Replace it?"))
        return;

    std::string reason;
    if (writeCsvFile(static_cast<signed char>(set), path, &reason) != kCsvOk) {
        sendUserMessage(kExportError, kColorRed);
        rt::MessagePopup(kExportError, path + "\nThe file could not be written: " + reason + ".");
        return;
    }
    // Where the file went: on the status line, and in a box that can open
    // its folder.
    sendUserMessage(("CSV export completed. " + path).c_str(), kColorBlue);
    rt::FileWrittenPopup("CSV export", "CSV export completed.", path);
}

void updateExportMenus()
{
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    rt::SetMenuDimmed(bar, MENU_CSV_1, !holdsPoints(0));
    rt::SetMenuDimmed(bar, MENU_CSV_2, !holdsPoints(1));
}
