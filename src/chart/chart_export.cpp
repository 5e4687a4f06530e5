#include "chart/chart_export.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "frame/frame.h"
#include "frame/ids.h"
#include "records/clock.h"
#include "records/store.h"
#include "rt/clock.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"

bool exportChartHeader = false;

namespace {

const char* const kExportError = "Chart Export Error! ";

// The summary's name field of each set shows the file the set came from.
const int kSetNameCtrl[2] = {MAINPANEL_NAME_0, MAINPANEL_NAME_1};

// One line of the header: what set `set` holds.
std::string setLine(int set, bool both)
{
    const int n = std::min(loggedLength[set], kMaxPoints);
    char firstDate[12], firstTime[12], lastDate[12], lastTime[12];
    cRtc2Rtc(rtcPtr[set][0], firstDate, firstTime);
    cRtc2Rtc(rtcPtr[set][n - 1], lastDate, lastTime);
    char id[sizeof eId[0] + 1] = {};
    std::snprintf(id, sizeof id, "%s", eId[set]);
    char line[160];
    std::snprintf(line, sizeof line, "%sLogger %s    %s %s to %s %s    %d points",
                  both ? (set == 0 ? "Set 1: " : "Set 2: ") : "", id[0] ? id : "(no ID)", firstDate, firstTime,
                  lastDate, lastTime, n);
    std::string text = line;
    const std::string file = rt::GetCtrlText(hMainPanel, kSetNameCtrl[set]);
    if (!file.empty())
        text += "    " + file;
    return text;
}

} // namespace

std::vector<int> chartExportCtrls()
{
    // The graphs, the six trace labels with their swatches, the date under
    // the time axis and the shift of set 2 when the sets are compared by
    // elapsed time: what a reader of the picture needs to read the traces.
    std::vector<int> ids = {MAINPANEL_CHART, MAINPANEL_CO2AXIS, MAINPANEL_AXISDATE, MAINPANEL_SHIFTNOTE};
    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch) {
            ids.push_back(traceLabelCtrl(set, ch));
            ids.push_back(traceSwatchCtrl(set, ch));
        }
    return ids;
}

rt::PictureHeader chartHeader(const char* stamp)
{
    rt::PictureHeader header;
    const bool shown[2] = {fileFirst != 0 && loggedLength[0] > 0, fileSecond != 0 && loggedLength[1] > 0};
    for (int set = 0; set < 2; ++set)
        if (shown[set])
            header.lines.push_back(setLine(set, shown[0] && shown[1]));
    if (header.lines.empty())
        header.lines.push_back("No recording shown");
    const std::tm now = rt::localNow();
    char time[8];
    std::strftime(time, sizeof time, "%H:%M", &now);
    header.right = std::string(stamp) + " " + dateStr() + " " + time;
    return header;
}

namespace {

struct MenuFormat {
    int item;
    ChartImageFormat format;
    double scale;
    const char* fileType;
    const char* extension;
};
const MenuFormat kFormats[] = {
    {MENU_CHART_PNG_1, CHART_PNG, 1.0, "PNG images(*.png)", ".png"},
    {MENU_CHART_PNG_2, CHART_PNG, 2.0, "PNG images(*.png)", ".png"},
    {MENU_CHART_PNG_4, CHART_PNG, 4.0, "PNG images(*.png)", ".png"},
    {MENU_CHART_SVG, CHART_SVG, 1.0, "SVG drawings(*.svg)", ".svg"},
    {MENU_CHART_PDF, CHART_PDF, 1.0, "PDF documents(*.pdf)", ".pdf"},
};

} // namespace

int exportChart(ChartImageFormat format, double scale, const std::string& path, std::string* reason)
{
    const rt::ImageFormat f = format == CHART_SVG   ? rt::ImageFormat::Svg
                              : format == CHART_PDF ? rt::ImageFormat::Pdf
                                                    : rt::ImageFormat::Png;
    const std::vector<int> ids = chartExportCtrls();
    rt::PictureOptions options;
    options.withCursor = format == CHART_PNG;
    if (exportChartHeader && format != CHART_PNG)
        options.header = chartHeader("Exported");
    return rt::SavePanelAreaImage(hMainPanel, ids, f, scale, path, reason, options);
}

void chartExportArea(int* left, int* top, int* width, int* height)
{
    const std::vector<int> ids = chartExportCtrls();
    rt::GetPanelAreaRect(hMainPanel, ids, left, top, width, height);
}

void ExportChartCallBack(int, int menuItem, void*, int)
{
    const MenuFormat* chosen = nullptr;
    for (const MenuFormat& m : kFormats)
        if (m.item == menuItem)
            chosen = &m;
    if (!chosen)
        return;
    sendUserMessage("", kColorBlue);
    const std::string folder = rt::documentsFolder();
    rt::MakeDir(folder);
    const std::tm now = rt::localNow();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "chart-%Y%m%d-%H%M%S", &now);

    std::string path;
    if (!rt::FileSelectPopup(rt::Prompt::FileSave, folder, stamp + std::string(chosen->extension), chosen->fileType,
                             "Export chart", &path))
        return;
    if (rt::fileExists(path) && !rt::ConfirmPopup("Warning!", "File  " + path + "  existed. Replace it?"))
        return;
    std::string reason;
    if (exportChart(chosen->format, chosen->scale, path, &reason) != 0) {
        sendUserMessage(kExportError, kColorRed);
        rt::MessagePopup(kExportError, path + "\nThe picture could not be written: " + reason + ".");
        return;
    }
    sendUserMessage("Chart export completed.", kColorBlue);
}

void ChartHeaderCallBack(int menuBar, int menuItem, void*, int)
{
    exportChartHeader = !exportChartHeader;
    rt::SetMenuChecked(menuBar, menuItem, exportChartHeader);
}
