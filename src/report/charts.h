// The report's charts, the same in the window and on paper: the CO2 over the
// range against its limits, and beneath it, on the same time axis, the
// temperature and the humidity against their comfort bands.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class QTextDocument;

#include "report/figures.h"

namespace report {

// The chart of the CO2 over the range: the occupied hours shaded, each limit
// as a dashed line. size in pixels; fontScale enlarges the texts and lines
// for a picture drawn at print resolution (1 for the screen).
QImage co2Chart(const Report& report, QSize size, double fontScale = 1.0);

// The temperature and the humidity over the range, one above the other, each
// with its comfort band; the plots line up with co2Chart's of the same width.
QImage climateChart(const Report& report, QSize size, double fontScale = 1.0);

// A label of the charts' time axis: its clock value, its text and where the
// text stands across a chart `size` wide.
struct TimeLabel {
    std::int64_t clock = 0;
    QString text;
    double left = 0, right = 0;
};

// The labels the charts of `report` put under their time axis.
std::vector<TimeLabel> timeLabels(const Report& report, QSize size, double fontScale = 1.0);

// The heights of labels for lines at ys, moved apart to at least `height`
// from each other (their order kept), inside top .. bottom where there is
// room: the limit labels of a range whose readings stretch the axis.
std::vector<double> spreadLabels(std::vector<double> ys, double height, double top, double bottom);

// The charts' place in a report's document, in the 96-per-inch pixels the
// text layout measures images in: the text width of A4 (170 mm between 2 cm
// margins), the CO2 90 mm high, the temperature and humidity 80 mm.
constexpr int kChartWidthPx = 640;
constexpr int kCo2ChartHeightPx = 340;
constexpr int kClimateChartHeightPx = 300;

// Adds the pictures of both charts to doc under names made from `resource`,
// drawn at `scale` pixels to a layout pixel (the screen's pixel ratio, or
// 300/96 for print).
void addChartPictures(QTextDocument& doc, const Report& report, const QString& resource, double scale);

// The HTML that shows the pictures addChartPictures added under `resource`.
QString chartsHtml(const QString& resource);

} // namespace report
