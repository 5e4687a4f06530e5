// The chart alone as a picture for a report: both graphs (the chart and the
// CO2 scale beside it) and the legend row under them, as the window shows
// them now (zoom, shown sets and channels, cursor readout).
#pragma once

#include <string>

enum ChartImageFormat { CHART_PNG, CHART_SVG, CHART_PDF };

// Writes the picture to `path`: PNG at `scale` times the size on the screen,
// SVG and PDF as vector drawings (traces and texts), one unit per screen
// pixel. 0 when written; negative when nothing could be written, with the
// reason in *reason when asked for. A failure leaves no file behind.
int exportChart(ChartImageFormat format, double scale, const std::string& path, std::string* reason = nullptr);

// Left, top, width and height of the exported area on the main panel, in
// screen pixels.
void chartExportArea(int* left, int* top, int* width, int* height);

// Chart > Export chart: PNG at 1, 2 or 4 times the screen size, SVG, PDF.
void ExportChartCallBack(int menuBar, int menuItem, void* callbackData, int panel);
