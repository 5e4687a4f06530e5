#include "app/view_refresh.h"

#include <cstdio>

#include "chart/chart_view.h"
#include "chart/cursor_readout.h"
#include "exchange/state_machine.h"
#include "files/csv_export.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "link/serial_port.h"
#include "records/intake.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "table/summary.h"
#include "table/table_view.h"

namespace {

void showRecordSetsNow(int set, int table)
{
    if (set == 0 || set == 1)
        setFile_description(static_cast<signed char>(set));
    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
    update_table(table);
    updateExportMenus();
}

void describeRecordSetNow(int set) { setFile_description(static_cast<signed char>(set)); }

void clearAllRecordSetsNow()
{
    fileFirst = 0;
    fileSecond = 0;
    loggerConnected = 0;
    loggerDownloaded = 0;
    downloadCmd = 0;
    file1Saved = 1;

    emptyRecordSet(0);
    emptyRecordSet(1);
    showRecordSetsNow(-1, 2);
}

// The port box: the selected port and whether it is open.
void showPortStatus()
{
    char text[32];
    if (portNo >= 1 && portNo <= 16 && COMPortOpened == 1)
        std::snprintf(text, sizeof text, "COM%d opened.", portNo);
    else if (portNo >= 1 && portNo <= 16 && portLineClosed)
        std::snprintf(text, sizeof text, "COM%d: line closed", portNo);
    else if (portDenied(portNo))
        std::snprintf(text, sizeof text, "COM%d: no permission", portNo);
    else
        std::snprintf(text, sizeof text, "Invalid port number!");
    rt::SetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS, text);
}

} // namespace

void installViewRefresh()
{
    RefreshHandlers handlers;
    handlers.showRecordSets = showRecordSetsNow;
    handlers.describeRecordSet = describeRecordSetNow;
    handlers.clearAllRecordSets = clearAllRecordSetsNow;
    setRefreshHandlers(handlers);
}

int windowTimerTick(int panel, int control, int event, void* data, int eventData1, int eventData2)
{
    timeTickCallBack(panel, control, event, data, eventData1, eventData2);
    if (event != rt::EVENT_TIMER_TICK)
        return 0;
    // A cursor moved by the user is read out for a few ticks after; while a
    // readout is pending and the cursor sits on no trace, nothing else of the
    // window is redrawn on this tick.
    if (updateCursorText != 0) {
        --updateCursorText;
        if (updateCursorReadout() == 0)
            return 0;
    }
    if (tick100msCnt % 5 == 0) {
        updateNameTips();
        showPortStatus();
    }
    return 0;
}
