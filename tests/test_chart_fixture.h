// Fixture for the chart tests: the real main panel laid out at its designed
// size (it is never shown), record sets filled directly in the record store,
// and what the chart has drawn read back plot by plot.
#pragma once

#include <functional>
#include <vector>

#include "app_fixture.h"
#include "rt/graph.h"

class QCustomPlot;

class ChartTest : public AppTest {
public:
    using Reading = std::function<double(int)>;

protected:
    unsigned char savedDateFormat = 0;
    void SetUp() override;
    void TearDown() override;

    // Fills record set `set` with n points stamped t0, t0 + interval, ...
    // and marks it as holding data; statistics are folded in as the loader
    // does.
    static void fillSet(int set, int n, unsigned t0, int interval, char unit, Reading temp, Reading co2, Reading rh);
    // allMinMax_process, CO2Value2Rh_yAxis, update_chart(1).
    static void refresh();

    struct Drawn {
        std::vector<rt::PlotInfo> lines, points, texts;
        std::vector<int> lineHandles, textHandles;
    };
    static Drawn drawn();
    static void range(int ctrl, rt::GraphAxis axis, double* lo, double* hi);
    static QCustomPlot* chart();
};
