/*
 * Puts the main panel and the global record store into a known state for chart tests, and reads
 * back what the chart draws. SetUp fixes the window size and the controls before the start-up
 * routine runs. A test then loads set 0 or 1 with fillSet, calls refresh to bring the graph up to
 * date, and inspects the result through drawn, range or chart. The settings and flags are globals
 * that outlast a test, so TearDown puts them back.
 */
#include "test_chart_fixture.h"

#include <qcustomplot.h>

#include <QLayout>

#include "app/shell.h"
#include "chart/chart_view.h"
#include "frame/flags.h"
#include "frame/ids.h"
#include "records/clock.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/panel.h"

void ChartTest::SetUp()
{
    AppTest::SetUp();
    savedDateFormat = dateFormat;
    QWidget* w = rt::panelWidget(hMainPanel);
    w->resize(1240, 740);
    // A hidden window lays out its children only when asked.
    for (int pass = 0; pass < 2; ++pass) {
        if (w->layout())
            w->layout()->activate();
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->layout())
                child->layout()->activate();
    }
    for (int item = MENU_ZOOM_1; item <= MENU_ZOOM_4; ++item)
        rt::SetMenuChecked(rt::GetPanelMenuBar(hMainPanel), item, item == MENU_ZOOM_1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_TEMP, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_RH, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_CO2, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CURSOR, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_XAXIS, 0);
    startUp_Init(); // with the controls above back at their defaults
    // Prompts raised during start-up must not count in tests that look at prompts.seen[0] or at a
    // number of prompts.
    prompts.seen.clear();
}

void ChartTest::TearDown()
{
    // Leave the panel's controls as the panel file sets them.
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_TEMP, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_RH, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CHK_CO2, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_CURSOR, 1);
    rt::SetCtrlInt(hMainPanel, MAINPANEL_XAXIS, 0);
    dateFormat = savedDateFormat;
    fileFirst = fileSecond = 0;
    loggerConnected = loggerDownloaded = 0;
    file1Saved = 1;
    updateCursorText = 0;
    AppTest::TearDown();
}

void ChartTest::fillSet(int set, int n, unsigned t0, int interval, char unit, Reading temp, Reading co2, Reading rh)
{
    clearFile_InfoData(static_cast<signed char>(set));
    fileMinMax_Init(static_cast<signed char>(set));
    for (int i = 0; i < n; ++i) {
        // With t0 1000 and interval 60, sample 199 is stamped 1000 + 199 * 60 = 12940.
        rtcPtr[set][i] = t0 + unsigned(i) * unsigned(interval);
        vTemPtr[set][i] = temp(i);
        vTem2Ptr[set][i] = co2(i);
        vRhPtr[set][i] = rh(i);
        GetLogMaxMinVal(temp(i), co2(i), rh(i), static_cast<signed char>(set));
    }
    loggedLength[set] = n;
    // Counts three per sample: 200 samples give 600.
    eLength[set] = 3 * n;
    eSampleRate[set] = interval;
    eUnit[set] = unit;
    (set == 0 ? fileFirst : fileSecond) = 1;
}

void ChartTest::refresh()
{
    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
}

ChartTest::Drawn ChartTest::drawn()
{
    Drawn d;
    // lines and lineHandles grow together, as do texts and textHandles, so one index serves both;
    // any other kind of plot lands in points without its handle.
    for (int h : rt::GetGraphPlots(hMainPanel, MAINPANEL_CHART)) {
        rt::PlotInfo info;
        rt::GetPlotInfo(hMainPanel, MAINPANEL_CHART, h, &info);
        if (info.kind == rt::PLOT_LINE) {
            d.lines.push_back(info);
            d.lineHandles.push_back(h);
        } else if (info.kind == rt::PLOT_TEXT) {
            d.texts.push_back(info);
            d.textHandles.push_back(h);
        } else {
            d.points.push_back(info);
        }
    }
    return d;
}

void ChartTest::range(int ctrl, rt::GraphAxis axis, double* lo, double* hi)
{
    rt::GetAxisRange(hMainPanel, ctrl, axis, lo, hi);
}

// Null when the control's widget is not a QCustomPlot.
QCustomPlot* ChartTest::chart() { return qobject_cast<QCustomPlot*>(rt::ctrlWidget(hMainPanel, MAINPANEL_CHART)); }
