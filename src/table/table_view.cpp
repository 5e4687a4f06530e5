#include "table/table_view.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "chart/chart_view.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "records/clock.h"
#include "records/reading.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/table.h"
#include "table/summary.h"

char tabDate[kTabSlots][kTabSlotChars];
char tabTime[kTabSlots][kTabSlotChars];
char tabValue[kTabSlots][kTabSlotChars];
const char* pDate[kTabSlots];
const char* pTime[kTabSlots];
const char* pValue[kTabSlots];

namespace {

constexpr int kEmptyRows = 5;
constexpr int kErrorRed = 0xFF0000;

enum Column { colNumber = 1, colDate, colTime, colTemp, colRh, colCO2 };

// Deletes every row (and with them every colour of an earlier refresh) and
// appends empty ones. Numbers read best right-aligned under each other, the
// trailing blanks of their texts keep them off the grid line.
void resetTable(int rows)
{
    rt::DeleteTableRows(hMainPanel, MAINPANEL_TABLE);
    for (int c = colNumber; c <= colCO2; ++c)
        rt::SetTableColumnAlign(hMainPanel, MAINPANEL_TABLE, c,
                                c == colDate || c == colTime ? rt::CellAlign::Center : rt::CellAlign::Right);
    rt::InsertTableRows(hMainPanel, MAINPANEL_TABLE, rows);
}

void fillColumn(int column, const double* values, bool oneDecimal, int n)
{
    for (int k = 0; k < n; ++k)
        if (formatTableValue(values[k], oneDecimal, tabValue[k]))
            rt::SetTableCellBgColor(hMainPanel, MAINPANEL_TABLE, column, k + 1, kErrorRed);
    rt::SetTableCellRangeVals(hMainPanel, MAINPANEL_TABLE, column, 1, n, pValue);
}

} // namespace

bool formatTableValue(double value, bool oneDecimal, char* out)
{
    if (isErrorReading(value)) {
        const int n = formatErrorText(value, out, kTabSlotChars - 2);
        std::strcpy(out + n, "  ");
        return true;
    }
    // Written without the C library's locale, so a reading never shows a
    // decimal comma whatever the desktop language is.
    char* end = out + kTabSlotChars - 3;
    auto r = std::to_chars(out, end, value, std::chars_format::fixed, oneDecimal ? 1 : 0);
    if (r.ec != std::errc()) {
        // Far below any reading (a huge negative number): show the lowest
        // that fits rather than cut digits off.
        std::strcpy(out, "-99999999");
        r.ptr = out + std::strlen(out);
    }
    r.ptr[0] = ' ';
    r.ptr[1] = ' ';
    r.ptr[2] = '\0';
    return false;
}

void update_table(int which)
{
    rt::DeleteListItems(hMainPanel, MAINPANEL_SELECTOR);
    if (fileFirst)
        rt::InsertListItem(hMainPanel, MAINPANEL_SELECTOR, rt::GetCtrlText(hMainPanel, arrFileCtrlID[0][0]), 0);
    else if (which == 0)
        which = 1;
    if (fileSecond)
        rt::InsertListItem(hMainPanel, MAINPANEL_SELECTOR, rt::GetCtrlText(hMainPanel, arrFileCtrlID[1][0]), 1);
    else if (which == 1)
        which = 0;

    if (rt::GetNumListItems(hMainPanel, MAINPANEL_SELECTOR) == 0 || (which != 0 && which != 1)) {
        resetTable(kEmptyRows);
        return;
    }

    const int set = which;
    int n = loggedLength[set];
    // The store holds no more; a count beyond it can only be a fault.
    if (n > kMaxPoints)
        n = kMaxPoints;
    if (n < 0)
        n = 0;
    resetTable(n > kEmptyRows ? n : kEmptyRows);
    rt::SetCtrlIndex(hMainPanel, MAINPANEL_SELECTOR, rt::GetIndexFromValue(hMainPanel, MAINPANEL_SELECTOR, set));
    const bool fahrenheit = isFahrenheit(eUnit[set]);
    rt::SetTableColumnHeading(hMainPanel, MAINPANEL_TABLE, colTemp, fahrenheit ? wTempF : wTempC);
    if (n == 0)
        return;

    for (int k = 0; k < n; ++k) {
        std::snprintf(tabValue[k], kTabSlotChars, "%d  ", xArrIdx[set][k]);
        pValue[k] = tabValue[k];
    }
    rt::SetTableCellRangeVals(hMainPanel, MAINPANEL_TABLE, colNumber, 1, n, pValue);

    for (int k = 0; k < n; ++k) {
        cRtc2Rtc(rtcPtr[set][k], tabDate[k], tabTime[k]);
        pDate[k] = tabDate[k];
        pTime[k] = tabTime[k];
    }
    rt::SetTableCellRangeVals(hMainPanel, MAINPANEL_TABLE, colDate, 1, n, pDate);
    rt::SetTableCellRangeVals(hMainPanel, MAINPANEL_TABLE, colTime, 1, n, pTime);

    fillColumn(colTemp, vTemPtr[set], true, n);
    fillColumn(colRh, vRhPtr[set], true, n);
    fillColumn(colCO2, vTem2Ptr[set], false, n);
}

int tableSelectCallBack(int panel, int control, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT && rt::GetNumListItems(panel, control) > 0)
        update_table(rt::GetCtrlInt(panel, control));
    return 0;
}
