// Running extremes of every channel of both record sets, the display range of
// each channel over the sets that hold data, and the linear map that draws
// CO2 against the humidity axis.
//
// The chart has two vertical axes: temperature on the left, humidity on the
// right. CO2 shares the right axis after the map h = coefA * c + coefB, which
// stretches the CO2 display range exactly over the humidity display range; a
// separate graph beside the chart carries the CO2 scale in ppm.
//
// Channels: 0 = temperature, 1 = CO2, 2 = humidity. A reading of 10000 or more
// is an error code from the logger and never enters the statistics.
#pragma once

// Largest / smallest valid reading so far, [record set][channel]. -10000 and
// 10000 mean "no valid reading yet".
extern double lpMaxVal[2][3];
extern double lpMinVal[2][3];
// Display range of each channel.
extern double tmpMaxVal[3];
extern double tmpMinVal[3];
// CO2 (ppm) to humidity-axis coordinate.
extern double coefA;
extern double coefB;

// Forgets the extremes of one set; call before the set is filled again.
void fileMinMax_Init(signed char set);

// Folds one point's readings (temperature, CO2, humidity) into the extremes
// of a set; call as each point is stored.
void GetLogMaxMinVal(double t, double c, double h, signed char set);

// Default display ranges (0..50, 0..9999, 0..100) and their map, for when no
// set holds data.
void allMinMax_Init();

// Display ranges and map from the extremes of the sets whose flags
// (fileFirst, fileSecond) say they hold data.
void allMinMax_process();

// No extremes in either set, the default display ranges and their map: the
// statistics as the program starts.
void resetStats();

// Refills vCO2Ptr of every set that holds data with the mapped CO2 values;
// error points are copied unchanged so the chart still sees them.
void CO2Value2Rh_yAxis();
