// The mouse on a graph control: the cursor that follows a click, the zoom
// rectangle, panning and the wheel, and the user events they deliver.
#include <algorithm>
#include <cmath>

#include "rt/contrast.h"
#include "rt/events.h"
#include "rt/graph_state.h"

namespace rt {
namespace graph_detail {

// Turns mouse input on the plot into cursor placement, zooming and panning, and reports the
// results through the deliver callback. bindGraphEvents connects the plot's mouse signals to the
// four handlers. A press chooses the gesture and stores its start in drag, pressPos and
// startRange; moves and the release act on that stored state, while the wheel works without it.
// Handlers that depend on geometry lay the plot out first, and changed ranges are followed by a
// queued replot, so an event can reach the program before the new picture is drawn.
void GraphState::updateTracer()
{
    const bool show = cursorPlaced && cursorColor != kTransparent;
    tracer->setVisible(show);
    if (!show)
        return;
    tracer->setPen(QPen(toColor(readableOn(cursorColor, background()))));
    tracer->position->setAxes(plot->xAxis, axis(cursorValueAxis));
    tracer->position->setCoords(cursorX, cursorY);
}

// Without snapping, the cursor takes the pointer's own coordinates, with y read on the left axis.
// With snapping, it jumps to a data point of the nearest line. Handles start at 1, so cursorPlot 0
// means that no line was hit.
void GraphState::placeCursor(QPointF pos)
{
    layoutNow();
    cursorPlot = 0;
    cursorIndex = 0;
    cursorPlaced = true;
    cursorX = plot->xAxis->pixelToCoord(pos.x());
    cursorY = plot->yAxis->pixelToCoord(pos.y());
    cursorValueAxis = LEFT_Y_AXIS;
    if (snap) {
        // The line under the pointer: the one passing closest to it. The
        // ends of an axis map onto the pixel just outside the plot area,
        // so a click there is taken as one on the area's edge.
        const QRect area = plot->axisRect()->rect();
        const QPointF hit(std::clamp(pos.x(), double(area.left()), double(area.right())),
                          std::clamp(pos.y(), double(area.top()), double(area.bottom())));
        // Negative means no line found yet, matching the negative distance selectTest returns for
        // a miss.
        double best = -1;
        for (auto& [handle, rec] : plots) {
            if (rec.kind != PlotRec::Line)
                continue;
            QVariant details;
            const double d = rec.graph->selectTest(hit, false, &details);
            // Only a strictly smaller distance wins, so of two equally near lines the one with the
            // lower handle is kept.
            if (d < 0 || (best >= 0 && d >= best))
                continue;
            const QCPDataSelection sel = details.value<QCPDataSelection>();
            if (sel.isEmpty())
                continue;
            best = d;
            cursorPlot = handle;
            // The distance was measured to the drawn line, but the selection names the data point
            // nearest the pointer, so the cursor lands on a real reading, not between two.
            cursorIndex = sel.dataRange().begin();
        }
        if (cursorPlot > 0) {
            QCPGraph* g = plots[cursorPlot].graph;
            const auto it = g->data()->at(cursorIndex);
            cursorX = it->key;
            cursorY = it->value;
            cursorValueAxis = g->valueAxis() == plot->yAxis2 ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        }
    }
    updateTracer();
    changed();
}

void GraphState::send(int event)
{
    if (deliver)
        deliver(event, 0, 0);
}

QCPAxis* GraphState::axisUnder(QPoint pos) const
{
    // With an area of x 50 to 449 and y 10 to 309, the point (20, 100) gives the left axis and
    // (200, 330) the x axis. The corners, such as (20, 330), and the strip above belong to no
    // axis.
    const QRect r = plot->axisRect()->rect();
    QCPAxis* a = nullptr;
    if (pos.y() >= r.top() && pos.y() <= r.bottom())
        a = pos.x() < r.left() ? plot->yAxis : pos.x() > r.right() ? plot->yAxis2 : nullptr;
    else if (pos.x() >= r.left() && pos.x() <= r.right() && pos.y() > r.bottom())
        a = plot->xAxis;
    return a && a->visible() ? a : nullptr;
}

void GraphState::scaleAround(QCPAxis* a, double factor, double pixel) { a->scaleRange(factor, a->pixelToCoord(pixel)); }

void GraphState::onPress(QMouseEvent* e)
{
    layoutNow();
    pressPos = e->pos();
    moved = false;
    // A point on the very edge of the plot area must still be clickable.
    const bool inside = plot->axisRect()->rect().adjusted(-2, -2, 2, 2).contains(e->pos());
    // Ctrl with the left button stands in for the right button, so it must not also place the
    // cursor.
    const bool zoomButton =
        e->button() == Qt::RightButton || (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier));
    if (inside && e->button() == Qt::LeftButton && !zoomButton) {
        drag = Cursor;
        placeCursor(e->pos());
        send(EVENT_LEFT_CLICK);
    } else if (inside && zoomButton) {
        drag = zoomStyle == 3 ? Pan : Rect;
        // The slots follow the GraphAxis values: x, left y, right y. onMove relies on this order.
        for (int i = 0; i < 3; ++i)
            startRange[i] = axis(GraphAxis(i))->range();
        if (drag == Rect) {
            band->setGeometry(QRect(pressPos, QSize()));
            band->show();
        }
    } else if (!inside && (dragAxis = axisUnder(e->pos()))) {
        // An axis drag involves one axis, so its range goes in slot 0 whichever axis it is.
        drag = AxisPan;
        startRange[0] = dragAxis->range();
    } else {
        drag = None;
    }
}

// Going back to the start range first keeps the shift from adding up over successive moves. With 0
// to 100 across 400 pixels, a drag from pixel 200 to 240 gives d = 50 - 60 = -10, hence -10 to 90.
void GraphState::panAxis(QCPAxis* a, const QCPRange& start, double fromPx, double toPx)
{
    a->setRange(start);
    const double d = a->pixelToCoord(fromPx) - a->pixelToCoord(toPx);
    a->setRange(start.lower + d, start.upper + d);
}

void GraphState::onMove(QMouseEvent* e)
{
    // Once set, this stays set until the next press, even if the pointer returns. It only decides
    // whether a pan is reported on release; the panning itself starts with the first pixel.
    if ((e->pos() - pressPos).manhattanLength() > 3)
        moved = true;
    switch (drag) {
    case Cursor:
        if (e->buttons() & Qt::LeftButton)
            placeCursor(e->pos());
        break;
    case Rect: band->setGeometry(QRect(pressPos, e->pos()).normalized()); break;
    case Pan:
        panAxis(plot->xAxis, startRange[0], pressPos.x(), e->pos().x());
        panAxis(plot->yAxis, startRange[1], pressPos.y(), e->pos().y());
        panAxis(plot->yAxis2, startRange[2], pressPos.y(), e->pos().y());
        updateTracer();
        changed();
        break;
    case AxisPan: {
        const bool horizontal = dragAxis->orientation() == Qt::Horizontal;
        panAxis(dragAxis, startRange[0], horizontal ? pressPos.x() : pressPos.y(),
                horizontal ? e->pos().x() : e->pos().y());
        changed();
        break;
    }
    case None: break;
    }
}

void GraphState::onRelease(QMouseEvent* e)
{
    // Cleared before anything is sent, so the callback already finds no gesture in progress.
    const Drag was = drag;
    drag = None;
    switch (was) {
    case Cursor: send(EVENT_LEFT_CLICK_UP); break;
    case Rect: {
        band->hide();
        const QRect r = QRect(pressPos, e->pos()).normalized();
        // QRect counts both end pixels: dragging right from 100 to 103 gives a width of 4, which
        // is enough, while stopping at 102 is treated as a click.
        if (r.width() < 4 && r.height() < 4)
            break;
        if (zoomStyle != 2 && r.width() >= 4)
            plot->xAxis->setRange(plot->xAxis->pixelToCoord(r.left()), plot->xAxis->pixelToCoord(r.right()));
        if (zoomStyle != 1 && r.height() >= 4)
            for (QCPAxis* a : {plot->yAxis, plot->yAxis2})
                a->setRange(a->pixelToCoord(r.bottom()), a->pixelToCoord(r.top()));
        updateTracer();
        changed();
        send(EVENT_ZOOM);
        break;
    }
    case Pan:
    case AxisPan:
        if (moved)
            send(EVENT_AXIS_VAL_CHANGE);
        break;
    case None: break;
    }
}

void GraphState::onWheel(QWheelEvent* e)
{
    layoutNow();
    const QPointF pos = e->position();
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // One wheel notch is 120 units. A notch forward scales the range by 0.85, so 0 to 100 about 50
    // becomes 7.5 to 92.5; a notch back divides by 0.85 and undoes it.
    const double factor = std::pow(0.85, steps);
    if (plot->axisRect()->rect().contains(pos.toPoint())) {
        // The wheel zooms about the pointer in every style, on the axes the
        // style's rectangle would zoom: the point under the pointer stays.
        if (zoomStyle != 2)
            scaleAround(plot->xAxis, factor, pos.x());
        if (zoomStyle != 1) {
            scaleAround(plot->yAxis, factor, pos.y());
            scaleAround(plot->yAxis2, factor, pos.y());
        }
        updateTracer();
        changed();
        send(EVENT_ZOOM);
    } else if (QCPAxis* a = axisUnder(pos.toPoint())) {
        scaleAround(a, factor, a->orientation() == Qt::Horizontal ? pos.x() : pos.y());
        changed();
        send(EVENT_AXIS_VAL_CHANGE);
    }
}

} // namespace graph_detail

// Call it once per plot: a second call replaces the callback but adds another set of connections,
// so each mouse event would be handled twice.
void bindGraphEvents(QCustomPlot* plot, EmitEvent deliver)
{
    graph_detail::GraphState* s = graph_detail::stateOf(plot);
    s->deliver = std::move(deliver);
    QObject::connect(plot, &QCustomPlot::mousePress, plot, [s](QMouseEvent* e) { s->onPress(e); });
    QObject::connect(plot, &QCustomPlot::mouseMove, plot, [s](QMouseEvent* e) { s->onMove(e); });
    QObject::connect(plot, &QCustomPlot::mouseRelease, plot, [s](QMouseEvent* e) { s->onRelease(e); });
    QObject::connect(plot, &QCustomPlot::mouseWheel, plot, [s](QWheelEvent* e) { s->onWheel(e); });
}

} // namespace rt
