#include "chart/chart_view.h"

#include "app/ids.h"

// Trace colours by record set and channel (temperature, CO2, humidity); the
// trace labels, swatches and axes take the same colours.
const int arrPlotColor[2][3] = {{0x800000, 0x808000, 0x0000FF}, {0xFF00FF, 0xFFFF00, 0x000080}};
int arrPlotHandle[2][3] = {};
const int arrPlotNameHandle[2][3] = {
    {MAINPANEL_TRACE_0_0, MAINPANEL_TRACE_0_1, MAINPANEL_TRACE_0_2},
    {MAINPANEL_TRACE_1_0, MAINPANEL_TRACE_1_1, MAINPANEL_TRACE_1_2}};
unsigned char errorPointFlag[16000] = {};
int plotTextHandle = -2;
const char wTempC[] = "Temp.(C)";
const char wTempF[] = "Temp.(F)";
const char wTemperature[30] = "Air Temp.";
const char wTemperature2[30] = "CO2";
const char wHumidity[30] = "Humidity";

// Not built yet: the chart issue fills these in.
void update_chart(unsigned char) {}
void update_channel(int, unsigned char) {}
