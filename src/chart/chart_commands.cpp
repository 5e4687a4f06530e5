#include "chart/chart_commands.h"

#include "chart/chart_view.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/graph.h"
#include "rt/panel.h"

namespace {

void redrawFromData()
{
    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
}

} // namespace

int xAxisTimeRecordsCallBack(int panel, int control, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT)
        return 0;
    if (control == MAINPANEL_XAXIS) {
        const int base = fileFirst != 0 ? 0 : 1;
        const double t0 = rtcPtr[base][0];
        const double s = eSampleRate[base];
        double x1 = 0, x2 = 0;
        rt::GetAxisRange(panel, MAINPANEL_CHART, rt::X_AXIS, &x1, &x2);
        const unsigned char timeAxis = static_cast<unsigned char>(rt::GetCtrlInt(panel, MAINPANEL_XAXIS));
        if (timeAxis == 1) {
            rt::SetXLabelFormat(panel, MAINPANEL_CHART, rt::LABEL_TIME);
            x1 = (x1 - 1) * s + t0;
            x2 = (x2 - 1) * s + t0;
        } else {
            rt::SetXLabelFormat(panel, MAINPANEL_CHART, rt::LABEL_NUMBERS);
            // Without an interval the time stamps say nothing about point
            // numbers; leave the view as it is.
            if (s == 0)
                return 0;
            x1 = (x1 - t0) / s + 1;
            x2 = (x2 - t0) / s + 1;
        }
        if (!(x1 < x2))
            return 0;
        rt::SetAxisRange(panel, MAINPANEL_CHART, rt::X_AXIS, x1, x2);
    }
    update_chart(0);
    return 0;
}

int cRedrawCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT)
        redrawFromData();
    return 0;
}

void mRedrawCallBack(int, int, void*, int) { redrawFromData(); }

int cClearCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT)
        return 0;
    if (confirmDataClear())
        clearAllRecordSets();
    return 0;
}

void zoomStyleCallBack(int menuBar, int menuItem, void*, int panel)
{
    for (int item = MENU_ZOOM_1; item <= MENU_ZOOM_4; ++item)
        rt::SetMenuChecked(menuBar, item, item == menuItem);
    if (menuItem >= MENU_ZOOM_1 && menuItem <= MENU_ZOOM_4)
        rt::SetZoomStyle(panel, MAINPANEL_CHART, menuItem - MENU_ZOOM_1);
}

void elapsedTimeCallBack(int menuBar, int menuItem, void*, int)
{
    compareByElapsed = compareByElapsed ? 0 : 1;
    rt::SetMenuChecked(menuBar, menuItem, compareByElapsed != 0);
    update_chart(1);
}
