#include "app/refresh.h"

#include "app/flags.h"
#include "chart/chart_view.h"
#include "chart/cursor_readout.h"
#include "files/csv_export.h"
#include "records/intake.h"
#include "records/stats.h"
#include "records/store.h"
#include "table/summary.h"
#include "table/table_view.h"

void showRecordSets(int set, int table)
{
    if (set == 0 || set == 1)
        setFile_description(static_cast<signed char>(set));
    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
    update_table(table);
    updateExportMenus();
}

void describeRecordSet(int set) { setFile_description(static_cast<signed char>(set)); }

void clearAllRecordSets()
{
    fileFirst = 0;
    fileSecond = 0;
    loggerConnected = 0;
    loggerDownloaded = 0;
    downloadCmd = 0;
    file1Saved = 1;

    emptyRecordSet(0);
    emptyRecordSet(1);
    showRecordSets(-1, 2);
}

int showCursorReadout() { return updateCursorReadout(); }

void showNameTips() { updateNameTips(); }
