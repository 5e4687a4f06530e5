// The report on paper: an A4 PDF with the title, the logger, the range, the
// settings used, the figures as tables and a chart of the CO2 against the
// limits; a week takes two pages. The window shows the same tables and chart.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <string>

#include "report/figures.h"

namespace report {

// The chart of the CO2 over the range: the occupied hours shaded, each limit
// as a dashed line. size in pixels; fontScale enlarges the texts for a
// picture drawn at print resolution (1 for the screen).
QImage co2Chart(const Report& report, QSize size, double fontScale = 1.0);

// The report as HTML for a QTextDocument: the tables and, in place of the
// chart, an image of the resource name given (the caller adds the picture
// under that name). dailyOnNewPage starts the daily figures on a new page.
QString reportHtml(const Report& report, const QString& chartResource, bool dailyOnNewPage);

// Writes the PDF whole or not at all. Empty on success, else the reason.
// Needs a QGuiApplication (fonts).
std::string writeReportPdf(const Report& report, const std::string& path);

} // namespace report
