#include "rt/graph.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QRubberBand>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "rt/events.h"
#include "rt/graph_bind.h"
#include "rt/panel.h"

namespace rt {
namespace {

QColor toColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
int fromColor(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

int g_nextHandle = 1;

QCPScatterStyle::ScatterShape shapeOf(PointStyle style)
{
    switch (style) {
    case POINT_SOLID_CIRCLE: return QCPScatterStyle::ssDisc;
    case POINT_SOLID_SQUARE:
    case POINT_EMPTY_SQUARE: return QCPScatterStyle::ssSquare;
    case POINT_SOLID_DIAMOND: return QCPScatterStyle::ssDiamond;
    case POINT_CROSS: return QCPScatterStyle::ssCross;
    default: return QCPScatterStyle::ssNone;
    }
}

// All marker points of one y axis in a single plottable: a chart with many
// failed readings carries hundreds of markers, and one plottable per marker
// would make every repaint walk hundreds of layer objects.
class MarkerSet : public QCPAbstractPlottable {
public:
    struct Marker {
        int handle;
        double x, y;
        PointStyle style;
        int color;
    };
    std::vector<Marker> markers;

    MarkerSet(QCPAxis* key, QCPAxis* value) : QCPAbstractPlottable(key, value)
    {
        setAntialiased(false);
        setAntialiasedScatters(false);
    }

    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

    QCPRange getKeyRange(bool& found, QCP::SignDomain) const override
    {
        return range([](const Marker& m) { return m.x; }, found);
    }
    QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override
    {
        return range([](const Marker& m) { return m.y; }, found);
    }

protected:
    void draw(QCPPainter* painter) override
    {
        painter->setAntialiasing(false);
        for (const Marker& m : markers) {
            const QColor c = toColor(m.color);
            QCPScatterStyle s(shapeOf(m.style), c, m.style == POINT_EMPTY_SQUARE ? QColor(Qt::transparent) : c, 7);
            s.applyTo(painter, QPen(c));
            s.drawShape(painter, coordsToPixels(m.x, m.y));
        }
    }
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

private:
    template <class F> QCPRange range(F get, bool& found) const
    {
        found = !markers.empty();
        QCPRange r;
        if (found) {
            r.lower = r.upper = get(markers.front());
            for (const Marker& m : markers)
                r.expand(get(m));
        }
        return r;
    }
};

// Time-of-day ticks on whole seconds, minutes, hours or days.
class TimeTicker : public QCPAxisTicker {
public:
    TimeLabelFormatter formatter;
    double lastStep = 1;

protected:
    double getTickStep(const QCPRange& range) override
    {
        static const double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600,
                                       7200, 10800, 21600, 43200, 86400, 172800, 604800};
        const double exact = range.size() / std::max(1, tickCount());
        lastStep = 0;
        for (double s : steps)
            if (s >= exact) {
                lastStep = s;
                break;
            }
        if (lastStep == 0)
            lastStep = std::ceil(exact / 86400.0) * 86400.0;
        return lastStep;
    }
    int getSubTickCount(double step) override
    {
        if (step >= 86400)
            return 3;
        const double unit = step >= 3600 ? 3600 : step >= 60 ? 60 : 1;
        const int n = int(step / unit);
        return n == 2 || n == 10 || n == 30 ? 1 : n == 15 || n == 6 ? 2 : n == 5 ? 4 : n == 12 ? 3 : 1;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        if (formatter)
            return QString::fromStdString(formatter(tick, lastStep));
        long long v = std::llround(tick) % 86400;
        if (v < 0)
            v += 86400;
        const int h = int(v / 3600), m = int(v / 60 % 60), s = int(v % 60);
        if (std::fmod(lastStep, 60.0) == 0)
            return QString::asprintf("%02d:%02d", h, m);
        return QString::asprintf("%02d:%02d:%02d", h, m, s);
    }
};

// A text that stays readable at the edges of the plot area: it sits right
// of and above its point, and flips to the other side where it would be cut.
class EdgeText : public QCPItemText {
public:
    using QCPItemText::QCPItemText;

protected:
    void draw(QCPPainter* painter) override
    {
        const QPointF at = position->pixelPosition();
        const QRect area = clipRect();
        const QFontMetricsF fm(mainFont());
        const QRectF box = fm.boundingRect(text());
        const double w = box.width() + padding().left() + padding().right();
        const double h = box.height() + padding().top() + padding().bottom();
        Qt::Alignment a;
        a |= at.x() + w > area.right() && at.x() - w >= area.left() ? Qt::AlignRight : Qt::AlignLeft;
        a |= at.y() - h < area.top() ? Qt::AlignTop : Qt::AlignBottom;
        setPositionAlignment(a);
        QCPItemText::draw(painter);
    }
};

struct PlotRec {
    enum Kind { Line, Point, Text } kind;
    QCPGraph* graph = nullptr;
    QCPItemText* text = nullptr;
    MarkerSet* markers = nullptr;
};

class GraphState : public QObject {
public:
    QCustomPlot* plot;
    std::map<int, PlotRec> plots;
    GraphAxis activeY = LEFT_Y_AXIS;
    MarkerSet* markers[2] = {};
    int zoomStyle = 0;
    AxisLabelFormat labelFormat = LABEL_NUMBERS;
    QSharedPointer<QCPAxisTicker> numberTicker;
    QSharedPointer<TimeTicker> timeTicker;
    EmitEvent deliver;

    // The cursor: where it sits (x, and y against the value axis of the
    // plot it snapped to), which plot and point.
    bool snap = false;
    int cursorColor = 0;
    GraphAxis cursorRefAxis = LEFT_Y_AXIS;
    bool cursorPlaced = false;
    double cursorX = 0, cursorY = 0;
    GraphAxis cursorValueAxis = LEFT_Y_AXIS;
    int cursorPlot = 0, cursorIndex = 0;
    QCPItemTracer* tracer = nullptr;

    // The mouse gesture in progress.
    enum Drag { None, Cursor, Rect, Pan, AxisPan } drag = None;
    QPoint pressPos;
    bool moved = false;
    QRubberBand* band = nullptr;
    QCPAxis* dragAxis = nullptr;
    QCPRange startRange[3];

    explicit GraphState(QCustomPlot* p) : QObject(p), plot(p)
    {
        numberTicker = p->xAxis->ticker();
        timeTicker.reset(new TimeTicker);
        p->addLayer(QStringLiteral("markers"), p->layer(QStringLiteral("main")), QCustomPlot::limBelow);
        p->yAxis2->setVisible(true);
        p->setNoAntialiasingOnDrag(true);
        p->setPlottingHint(QCP::phFastPolylines, true);
        p->setInteractions({});
        tracer = new QCPItemTracer(p);
        tracer->setStyle(QCPItemTracer::tsCrosshair);
        tracer->setVisible(false);
        tracer->setLayer(QStringLiteral("overlay"));
        band = new QRubberBand(QRubberBand::Rectangle, p);
        band->hide();
    }

    QCPAxis* axis(GraphAxis a) const
    {
        return a == X_AXIS ? plot->xAxis : a == RIGHT_Y_AXIS ? plot->yAxis2 : plot->yAxis;
    }

    // A graph that has never been shown has not had its size handed to the
    // plot yet; geometry, printing and hit tests need the real one.
    void syncViewport()
    {
        if (plot->viewport() != plot->rect())
            plot->setViewport(plot->rect());
    }
    void layoutNow()
    {
        syncViewport();
        plot->plotLayout()->update(QCPLayoutElement::upPreparation);
        plot->plotLayout()->update(QCPLayoutElement::upMargins);
        plot->plotLayout()->update(QCPLayoutElement::upLayout);
    }
    void changed()
    {
        syncViewport();
        plot->replot(QCustomPlot::rpQueuedReplot);
    }

    MarkerSet* markerSet(GraphAxis y)
    {
        MarkerSet*& m = markers[y == RIGHT_Y_AXIS ? 1 : 0];
        if (!m) {
            m = new MarkerSet(plot->xAxis, axis(y));
            m->setLayer(QStringLiteral("markers"));
        }
        return m;
    }

    void updateTracer()
    {
        const bool show = cursorPlaced && cursorColor != kTransparent;
        tracer->setVisible(show);
        if (!show)
            return;
        tracer->setPen(QPen(toColor(cursorColor)));
        tracer->position->setAxes(plot->xAxis, axis(cursorValueAxis));
        tracer->position->setCoords(cursorX, cursorY);
    }

    void placeCursor(QPointF pos)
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
            double best = -1;
            for (auto& [handle, rec] : plots) {
                if (rec.kind != PlotRec::Line)
                    continue;
                QVariant details;
                const double d = rec.graph->selectTest(hit, false, &details);
                if (d < 0 || (best >= 0 && d >= best))
                    continue;
                const QCPDataSelection sel = details.value<QCPDataSelection>();
                if (sel.isEmpty())
                    continue;
                best = d;
                cursorPlot = handle;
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

    void removePlot(std::map<int, PlotRec>::iterator it)
    {
        PlotRec& rec = it->second;
        switch (rec.kind) {
        case PlotRec::Line: plot->removeGraph(rec.graph); break;
        case PlotRec::Text: plot->removeItem(rec.text); break;
        case PlotRec::Point: {
            auto& v = rec.markers->markers;
            for (auto m = v.begin(); m != v.end(); ++m)
                if (m->handle == it->first) {
                    v.erase(m);
                    break;
                }
            break;
        }
        }
        if (cursorPlot == it->first)
            cursorPlot = 0;
        plots.erase(it);
    }

    void send(int event)
    {
        if (deliver)
            deliver(event, 0, 0);
    }

    // Which axis (if any) lies under a point outside the plot area.
    // Each axis owns the strip between the plot area and the control's edge
    // on its side.
    QCPAxis* axisUnder(QPoint pos) const
    {
        const QRect r = plot->axisRect()->rect();
        QCPAxis* a = nullptr;
        if (pos.y() >= r.top() && pos.y() <= r.bottom())
            a = pos.x() < r.left() ? plot->yAxis : pos.x() > r.right() ? plot->yAxis2 : nullptr;
        else if (pos.x() >= r.left() && pos.x() <= r.right() && pos.y() > r.bottom())
            a = plot->xAxis;
        return a && a->visible() ? a : nullptr;
    }

    static void scaleAround(QCPAxis* a, double factor, double pixel)
    {
        a->scaleRange(factor, a->pixelToCoord(pixel));
    }

    void onPress(QMouseEvent* e)
    {
        layoutNow();
        pressPos = e->pos();
        moved = false;
        // A point on the very edge of the plot area must still be clickable.
        const bool inside = plot->axisRect()->rect().adjusted(-2, -2, 2, 2).contains(e->pos());
        const bool zoomButton = e->button() == Qt::RightButton ||
                                (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier));
        if (inside && e->button() == Qt::LeftButton && !zoomButton) {
            drag = Cursor;
            placeCursor(e->pos());
            send(EVENT_LEFT_CLICK);
        } else if (inside && zoomButton) {
            drag = zoomStyle == 3 ? Pan : Rect;
            for (int i = 0; i < 3; ++i)
                startRange[i] = axis(GraphAxis(i))->range();
            if (drag == Rect) {
                band->setGeometry(QRect(pressPos, QSize()));
                band->show();
            }
        } else if (!inside && (dragAxis = axisUnder(e->pos()))) {
            drag = AxisPan;
            startRange[0] = dragAxis->range();
        } else {
            drag = None;
        }
    }

    static void panAxis(QCPAxis* a, const QCPRange& start, double fromPx, double toPx)
    {
        a->setRange(start);
        const double d = a->pixelToCoord(fromPx) - a->pixelToCoord(toPx);
        a->setRange(start.lower + d, start.upper + d);
    }

    void onMove(QMouseEvent* e)
    {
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

    void onRelease(QMouseEvent* e)
    {
        const Drag was = drag;
        drag = None;
        switch (was) {
        case Cursor: send(EVENT_LEFT_CLICK_UP); break;
        case Rect: {
            band->hide();
            const QRect r = QRect(pressPos, e->pos()).normalized();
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

    void onWheel(QWheelEvent* e)
    {
        layoutNow();
        const QPointF pos = e->position();
        const double steps = e->angleDelta().y() / 120.0;
        if (steps == 0)
            return;
        const double factor = std::pow(0.85, steps);
        if (plot->axisRect()->rect().contains(pos.toPoint())) {
            if (zoomStyle != 3)
                return;
            scaleAround(plot->xAxis, factor, pos.x());
            scaleAround(plot->yAxis, factor, pos.y());
            scaleAround(plot->yAxis2, factor, pos.y());
            updateTracer();
            changed();
            send(EVENT_ZOOM);
        } else if (QCPAxis* a = axisUnder(pos.toPoint())) {
            scaleAround(a, factor, a->orientation() == Qt::Horizontal ? pos.x() : pos.y());
            changed();
            send(EVENT_AXIS_VAL_CHANGE);
        }
    }
};

std::map<QCustomPlot*, GraphState*> g_states;

GraphState* stateOf(QCustomPlot* plot)
{
    if (!plot)
        return nullptr;
    auto it = g_states.find(plot);
    if (it != g_states.end())
        return it->second;
    auto* s = new GraphState(plot);
    g_states[plot] = s;
    QObject::connect(plot, &QObject::destroyed, [plot] { g_states.erase(plot); });
    return s;
}

GraphState* graph(int panel, int ctrl) { return stateOf(qobject_cast<QCustomPlot*>(ctrlWidget(panel, ctrl))); }

QCPItemText* newText(GraphState* s, double x, double y, const std::string& text, int color, int bg)
{
    auto* t = new EdgeText(s->plot);
    t->position->setType(QCPItemPosition::ptPlotCoords);
    t->position->setAxes(s->plot->xAxis, s->axis(s->activeY));
    t->position->setCoords(x, y);
    t->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    t->setText(QString::fromStdString(text));
    t->setFont(QApplication::font());
    t->setColor(toColor(color));
    t->setPadding(QMargins(2, 0, 2, 0));
    if (bg != kTransparent)
        t->setBrush(QBrush(toColor(bg)));
    return t;
}

template <class X> int plotLine(int panel, int ctrl, const X* x, const double* y, int n, int color)
{
    GraphState* s = graph(panel, ctrl);
    if (!s || n < 1)
        return -1;
    QCPGraph* g = s->plot->addGraph(s->plot->xAxis, s->axis(s->activeY));
    QVector<QCPGraphData> data(n);
    for (int i = 0; i < n; ++i)
        data[i] = QCPGraphData(double(x[i]), y[i]);
    g->data()->set(data, true);
    QPen pen(toColor(color));
    pen.setWidth(1);
    g->setPen(pen);
    g->setLineStyle(QCPGraph::lsLine);
    g->setAntialiased(false);
    g->setAntialiasedFill(false);
    g->setAntialiasedScatters(false);
    const int handle = g_nextHandle++;
    s->plots[handle] = PlotRec{PlotRec::Line, g, nullptr, nullptr};
    s->changed();
    return handle;
}

} // namespace

QWidget* createGraphWidget(QWidget* parent)
{
    auto* plot = new QCustomPlot(parent);
    // The graph takes focus on a click so the program can tell that the user
    // is working on the chart.
    plot->setFocusPolicy(Qt::ClickFocus);
    stateOf(plot);
    return plot;
}

void bindGraphEvents(QCustomPlot* plot, EmitEvent deliver)
{
    GraphState* s = stateOf(plot);
    s->deliver = std::move(deliver);
    QObject::connect(plot, &QCustomPlot::mousePress, plot, [s](QMouseEvent* e) { s->onPress(e); });
    QObject::connect(plot, &QCustomPlot::mouseMove, plot, [s](QMouseEvent* e) { s->onMove(e); });
    QObject::connect(plot, &QCustomPlot::mouseRelease, plot, [s](QMouseEvent* e) { s->onRelease(e); });
    QObject::connect(plot, &QCustomPlot::mouseWheel, plot, [s](QWheelEvent* e) { s->onWheel(e); });
}

int PlotXY(int panel, int ctrl, const int* x, const double* y, int n, int color)
{
    return plotLine(panel, ctrl, x, y, n, color);
}

int PlotXY(int panel, int ctrl, const unsigned int* x, const double* y, int n, int color)
{
    return plotLine(panel, ctrl, x, y, n, color);
}

int PlotPoint(int panel, int ctrl, double x, double y, PointStyle style, int color)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return -1;
    MarkerSet* m = s->markerSet(s->activeY);
    const int handle = g_nextHandle++;
    m->markers.push_back({handle, x, y, style, color});
    s->plots[handle] = PlotRec{PlotRec::Point, nullptr, nullptr, m};
    s->changed();
    return handle;
}

int PlotText(int panel, int ctrl, double x, double y, const std::string& text, int color, int bgColor)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return -1;
    QCPItemText* t = newText(s, x, y, text, color, bgColor);
    const int handle = g_nextHandle++;
    s->plots[handle] = PlotRec{PlotRec::Text, nullptr, t, nullptr};
    s->changed();
    return handle;
}

int DeleteGraphPlot(int panel, int ctrl, int plot, bool refreshNow)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return -1;
    if (plot == -1) {
        while (!s->plots.empty())
            s->removePlot(s->plots.begin());
    } else {
        auto it = s->plots.find(plot);
        if (it == s->plots.end())
            return -1;
        s->removePlot(it);
    }
    if (refreshNow) {
        s->syncViewport();
        s->plot->replot();
    } else {
        s->changed();
    }
    return 0;
}

int GraphPlotCount(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    return s ? int(s->plots.size()) : 0;
}

std::vector<int> GetGraphPlots(int panel, int ctrl)
{
    std::vector<int> out;
    if (GraphState* s = graph(panel, ctrl))
        for (const auto& [handle, rec] : s->plots)
            out.push_back(handle);
    return out;
}

bool GetPlotInfo(int panel, int ctrl, int plot, PlotInfo* info)
{
    GraphState* s = graph(panel, ctrl);
    if (!s || !s->plots.count(plot))
        return false;
    const PlotRec& rec = s->plots[plot];
    *info = PlotInfo{};
    switch (rec.kind) {
    case PlotRec::Line:
        info->kind = PLOT_LINE;
        info->color = fromColor(rec.graph->pen().color());
        info->yAxis = rec.graph->valueAxis() == s->plot->yAxis2 ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        for (const QCPGraphData& d : *rec.graph->data()) {
            info->x.push_back(d.key);
            info->y.push_back(d.value);
        }
        break;
    case PlotRec::Point:
        info->kind = PLOT_POINT;
        info->yAxis = rec.markers == s->markers[1] ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        for (const MarkerSet::Marker& m : rec.markers->markers)
            if (m.handle == plot) {
                info->color = m.color;
                info->style = m.style;
                info->x = {m.x};
                info->y = {m.y};
            }
        break;
    case PlotRec::Text:
        info->kind = PLOT_TEXT;
        info->color = fromColor(rec.text->color());
        info->bgColor = rec.text->brush().style() == Qt::NoBrush ? kTransparent : fromColor(rec.text->brush().color());
        info->yAxis = rec.text->position->valueAxis() == s->plot->yAxis2 ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        info->x = {rec.text->position->coords().x()};
        info->y = {rec.text->position->coords().y()};
        info->text = rec.text->text().toStdString();
        break;
    }
    return true;
}

void SetActiveYAxis(int panel, int ctrl, GraphAxis axis)
{
    if (GraphState* s = graph(panel, ctrl))
        s->activeY = axis == RIGHT_Y_AXIS ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
}

void SetAxisRange(int panel, int ctrl, GraphAxis axis, double min, double max)
{
    GraphState* s = graph(panel, ctrl);
    // An empty or non-finite range would leave the axis unreadable; keep the
    // one there is.
    if (!s || !std::isfinite(min) || !std::isfinite(max) || !(min < max))
        return;
    s->axis(axis)->setRange(min, max);
    s->updateTracer();
    s->changed();
}

void GetAxisRange(int panel, int ctrl, GraphAxis axis, double* min, double* max)
{
    GraphState* s = graph(panel, ctrl);
    const QCPRange r = s ? s->axis(axis)->range() : QCPRange(0, 0);
    *min = r.lower;
    *max = r.upper;
}

void SetAxisTitle(int panel, int ctrl, GraphAxis axis, const std::string& title)
{
    if (GraphState* s = graph(panel, ctrl)) {
        s->axis(axis)->setLabel(QString::fromStdString(title));
        s->changed();
    }
}

std::string GetAxisTitle(int panel, int ctrl, GraphAxis axis)
{
    GraphState* s = graph(panel, ctrl);
    return s ? s->axis(axis)->label().toStdString() : std::string();
}

void SetAxisColor(int panel, int ctrl, GraphAxis axis, int rgb)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    QCPAxis* a = s->axis(axis);
    const QColor c = toColor(rgb);
    a->setBasePen(QPen(c));
    a->setTickPen(QPen(c));
    a->setSubTickPen(QPen(c));
    a->setTickLabelColor(c);
    a->setLabelColor(c);
    s->changed();
}

int GetAxisColor(int panel, int ctrl, GraphAxis axis)
{
    GraphState* s = graph(panel, ctrl);
    return s ? fromColor(s->axis(axis)->basePen().color()) : 0;
}

void SetXLabelFormat(int panel, int ctrl, AxisLabelFormat format)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    s->labelFormat = format;
    s->plot->xAxis->setTicker(format == LABEL_TIME ? QSharedPointer<QCPAxisTicker>(s->timeTicker) : s->numberTicker);
    s->changed();
}

AxisLabelFormat GetXLabelFormat(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    return s ? s->labelFormat : LABEL_NUMBERS;
}

void SetTimeLabelFormatter(int panel, int ctrl, TimeLabelFormatter formatter)
{
    if (GraphState* s = graph(panel, ctrl)) {
        s->timeTicker->formatter = std::move(formatter);
        s->changed();
    }
}

std::vector<std::string> GetAxisTickLabels(int panel, int ctrl, GraphAxis axis)
{
    std::vector<std::string> out;
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return out;
    s->syncViewport();
    s->plot->replot();
    for (const QString& l : s->axis(axis)->tickVectorLabels())
        out.push_back(l.toStdString());
    return out;
}

PlotArea GetGraphPlotArea(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return {};
    s->layoutNow();
    const QRect r = s->plot->axisRect()->rect();
    return {r.left(), r.top(), r.width(), r.height()};
}

void SetGraphPlotAreaMargins(int panel, int ctrl, int left, int top, int right, int bottom)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    QCPAxisRect* r = s->plot->axisRect();
    QCP::MarginSides automatic;
    if (left < 0) automatic |= QCP::msLeft;
    if (top < 0) automatic |= QCP::msTop;
    if (right < 0) automatic |= QCP::msRight;
    if (bottom < 0) automatic |= QCP::msBottom;
    r->setAutoMargins(automatic);
    r->setMargins(QMargins(std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0)));
    r->setMinimumSize(1, 1);
    s->changed();
}

void SetGraphAxisOnly(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    QCustomPlot* p = s->plot;
    p->xAxis->setVisible(false);
    p->yAxis->setVisible(false);
    p->xAxis2->setVisible(false);
    p->yAxis2->setVisible(true);
    for (QCPAxis* a : p->axisRect()->axes())
        a->grid()->setVisible(false);
    s->cursorColor = kTransparent;
    s->updateTracer();
    // The panel's own colour, so that the scale reads as part of the panel.
    p->setBackground(p->palette().window());
    p->axisRect()->setBackground(Qt::NoBrush);
    s->changed();
}

void SetGraphGrid(int panel, int ctrl, bool visible)
{
    if (GraphState* s = graph(panel, ctrl)) {
        for (QCPAxis* a : {s->plot->xAxis, s->plot->yAxis})
            a->grid()->setVisible(visible);
        s->changed();
    }
}

void SetZoomStyle(int panel, int ctrl, int style)
{
    GraphState* s = graph(panel, ctrl);
    if (s && style >= 0 && style <= 3)
        s->zoomStyle = style;
}

int GetZoomStyle(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    return s ? s->zoomStyle : 0;
}

void SetGraphCursorMode(int panel, int ctrl, bool snap, int color, GraphAxis yAxis)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    s->snap = snap;
    s->cursorColor = color;
    s->cursorRefAxis = yAxis == RIGHT_Y_AXIS ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
    s->updateTracer();
    s->changed();
}

int GetGraphCursorColor(int panel, int ctrl)
{
    GraphState* s = graph(panel, ctrl);
    return s ? s->cursorColor : kTransparent;
}

void GetGraphCursorIndex(int panel, int ctrl, int* plot, int* index)
{
    GraphState* s = graph(panel, ctrl);
    *plot = s ? s->cursorPlot : 0;
    *index = s ? s->cursorIndex : 0;
}

void GetGraphCursor(int panel, int ctrl, double* x, double* y)
{
    GraphState* s = graph(panel, ctrl);
    if (!s) {
        *x = *y = 0;
        return;
    }
    *x = s->cursorX;
    *y = s->cursorY;
    if (s->cursorValueAxis != s->cursorRefAxis) {
        // Same height on the screen, read against the other axis.
        s->layoutNow();
        const double px = s->axis(s->cursorValueAxis)->coordToPixel(s->cursorY);
        *y = s->axis(s->cursorRefAxis)->pixelToCoord(px);
    }
}

void PlaceGraphCursor(int panel, int ctrl, int px, int py)
{
    if (GraphState* s = graph(panel, ctrl))
        s->placeCursor(QPointF(px, py));
}

void RefreshGraph(int panel, int ctrl)
{
    if (GraphState* s = graph(panel, ctrl)) {
        s->syncViewport();
        s->plot->replot();
    }
}

} // namespace rt
