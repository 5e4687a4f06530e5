// The History window's chart as a picture to hand over (PNG, SVG, PDF) and
// on paper: an optional header that says what the chart shows (logger,
// period, what it is drawn from, when it was made), the chart with its
// legend and labelled limit lines, and the overlay's caption under it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCustomPlot;
class QPrintPreviewDialog;
class QWidget;

namespace history {

struct PictureText {
    QStringList header; // lines of the header, the first its title; none: no header
    QString stamp;      // at the right of the title ("Printed 2025-03-01 14:05")
    QString caption;    // under the chart (the overlay's shift); empty: none
};

// Writes the picture whole or not at all: PNG at `pngScale` times the size
// on the screen, SVG and PDF as vector drawings on a page of the picture's
// own size (one screen pixel a unit, 0.75 pt in a PDF). Empty when written,
// else the reason.
QString writeChartPicture(QCustomPlot* plot, const PictureText& text, const QString& path, int pngScale);

// How a print went.
enum class Printed { Done, Cancelled, Failed };

// The picture on one page, scaled to fill it inside its margins, through the
// print preview: A4 (Letter where the desktop measures in inches) landscape
// at first, printer, paper and orientation the user's to change there.
Printed printChart(QWidget* parent, QCustomPlot* plot, const PictureText& text);

// Seam for tests: while set, printChart shows no preview but hands the one it
// made to the responder, which may set its printer (PDF output to a file)
// and answers true to print as the preview's Print button would, false to
// close it. An empty function restores the preview.
void setPrintPreviewResponder(std::function<bool(QPrintPreviewDialog&)> responder);

} // namespace history
