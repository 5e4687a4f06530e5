// The chart alone as a picture for a report: both graphs (the chart and the
// CO2 scale beside it) and the legend row under them, as the window shows
// them now (zoom, shown sets and channels, cursor readout).
#pragma once

#include <string>
#include <vector>

#include "rt/graph.h"

enum ChartImageFormat { CHART_PNG, CHART_SVG, CHART_PDF };

// SVG and PDF carry the header of chartHeader above the chart (Chart >
// Export chart > Header on SVG and PDF, kept in local.ini as [Chart]
// ExportHeader); off until the user turns it on.
extern bool exportChartHeader;

// Writes the picture to `path`: PNG at `scale` times the size on the screen,
// SVG and PDF as vector drawings (traces and texts), one unit per screen
// pixel, without the cursor line (the readout stays; a PNG shows the chart
// as the window does). 0 when written; negative when nothing could be written, with the
// reason in *reason when asked for. A failure leaves no file behind.
int exportChart(ChartImageFormat format, double scale, const std::string& path, std::string* reason = nullptr);

// The controls that make up the chart's picture and page.
std::vector<int> chartExportCtrls();

// What a reader of a picture or a page needs to know of it: for each record
// set shown, the logger's ID, the first and the last reading's date and
// time, the number of points and the file; at the right `stamp` ("Printed",
// "Exported") with the PC's date and time now.
rt::PictureHeader chartHeader(const char* stamp);

// Left, top, width and height of the exported area on the main panel, in
// screen pixels.
void chartExportArea(int* left, int* top, int* width, int* height);

// Chart > Export chart: PNG at 1, 2 or 4 times the screen size, SVG, PDF.
void ExportChartCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Chart > Export chart > Header on SVG and PDF: turns the header on or off.
void ChartHeaderCallBack(int menuBar, int menuItem, void* callbackData, int panel);
