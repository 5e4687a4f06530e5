// The daily figures on paper: a table of the days drawn straight onto the
// PDF's pages, a header on every page and a day's three rows never split.
// Laid out by the program rather than by QTextDocument, whose table layout
// took most of a year's PDF (a third of a second for its 366 days, growing
// with every day).
#pragma once

#include <QRectF>
#include <QString>
#include <vector>

#include "report/figures.h"

class QPagedPaintDevice;
class QPainter;

namespace report {

// How the pages of a report are numbered and where their text goes, in the
// painter's device pixels.
struct PageFrame {
    QRectF body;        // inside the margins
    double pointPx = 1; // device pixels to a typographic point
    int number = 1;     // the next page's number
};

// The page number at the foot of the page, as QTextDocument prints it.
void drawPageNumber(QPainter& p, const PageFrame& frame);

// Draws the title and the table of `days` from a new page on; frame.number
// counts on with every page.
void drawDayPages(QPainter& p, QPagedPaintDevice& device, const Report& r, const std::vector<DayFigures>& days,
                  const QString& title, PageFrame& frame);

} // namespace report
