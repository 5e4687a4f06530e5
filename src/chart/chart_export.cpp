#include "chart/chart_export.h"

#include <ctime>
#include <vector>

#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/clock.h"
#include "rt/graph.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

const char* const kExportError = "Chart Export Error! ";

// The graphs, the six trace labels with their swatches, the date under the
// time axis and the shift of set 2 when the sets are compared by elapsed
// time: what a reader of the picture needs to read the traces.
std::vector<int> exportedCtrls()
{
    std::vector<int> ids = {MAINPANEL_CHART, MAINPANEL_CO2AXIS, MAINPANEL_AXISDATE, MAINPANEL_SHIFTNOTE};
    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch) {
            ids.push_back(traceLabelCtrl(set, ch));
            ids.push_back(traceSwatchCtrl(set, ch));
        }
    return ids;
}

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
    const std::vector<int> ids = exportedCtrls();
    return rt::SavePanelAreaImage(hMainPanel, ids, f, scale, path, reason);
}

void chartExportArea(int* left, int* top, int* width, int* height)
{
    const std::vector<int> ids = exportedCtrls();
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
