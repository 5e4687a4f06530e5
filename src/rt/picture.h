// Drawing a part of a panel, for pictures and for printed pages: shared by
// rt/graph_export.cpp and rt/print.cpp. Not for the program: it uses only
// rt/graph.h and rt/print.h.
#pragma once

#include <qcustomplot.h>

#include <span>

#include "rt/graph.h"

namespace rt::picture {

// The area of the controls in panel coordinates; empty when none exists.
QRect areaOf(QWidget* panel, std::span<const int> ctrls, int handle);

// Draws the area of the panel with the painter's origin at its top left, on
// a white ground, the graphs as on paper; without the cursor lines unless
// withCursor.
void paintArea(QCPPainter& painter, QWidget* panel, const QRect& area, bool withCursor);

// Drawings for SVG, PDF and paper: no cached pixmaps of labels, and lines of
// one screen pixel drawn one unit wide rather than as hairlines.
void setVectorModes(QCPPainter& painter);

// The height of the header in the font, in units of the painter's device
// (0 for an empty header) when drawn across `width`, and the header drawn
// so from the painter's origin: its lines, the right-hand text, and a rule
// under them.
double headerHeight(const PictureHeader& header, const QFont& font, QPaintDevice* device, double width);
void paintHeader(QPainter& painter, const PictureHeader& header, const QFont& font, double width);

} // namespace rt::picture
