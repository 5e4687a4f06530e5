// The chart: six traces (two record sets x temperature, CO2, humidity) on two
// y axes, with error markers and a text at the start of each trace.
#pragma once

#include <string>

extern const int arrPlotColor[2][3];
extern int arrPlotHandle[2][3];
extern const int arrPlotNameHandle[2][3];
extern unsigned char errorPointFlag[16000];
extern int plotTextHandle;
extern const char wTempC[];
extern const char wTempF[];
extern const char wTemperature[30];
extern const char wTemperature2[30];
extern const char wHumidity[30];

// Chart > Compare sets by elapsed time: two shown sets are drawn against the
// time since each one's first reading, set 2 shifted onto set 1, in place of
// point by point. One set alone is drawn as ever.
extern unsigned char compareByElapsed;
// An elapsed time as the x axis and the shift note show it: "2:30",
// "7 d 02:00", "-0:05", with ":ss" appended when asked.
std::string formatElapsed(double seconds, bool withSeconds);

void update_chart(unsigned char mode);
void update_channel(int channel, unsigned char set);

// The fixed look of the chart and of the CO2 scale beside it (margins, axis
// titles, the CO2 graph reduced to its scale); run once the panel is loaded.
void chartLook_Init();
