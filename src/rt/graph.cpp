/*
 * Carries out the calls a program makes on a graph control, on top of QCustomPlot. A panel and
 * control id are resolved to a GraphState, created on first use and shared by later calls on that
 * widget; without one, a call does nothing or returns a neutral value. Drawing calls create a
 * QCustomPlot object or a marker and file a PlotRec under a new handle, through which later calls
 * find, describe, restyle or remove the plot. Changes to the picture normally end in changed(),
 * which leaves the repaint for later, while functions that report pixel positions or tick labels
 * first bring the layout or the drawing up to date.
 */
#include "rt/graph.h"

#include <QCoreApplication>
#include <cmath>

#include "rt/graph_state.h"
#include "rt/panel.h"

namespace rt {

namespace graph_detail {
namespace {
// Keyed by the widget's address. There is no lock, so this belongs to the GUI thread, like the
// widgets themselves.
std::map<QCustomPlot*, GraphState*> g_states;
} // namespace

// Finds the state of a plot or makes it on first use, so callers need no separate setup step. The
// result is null only for a null plot.
GraphState* stateOf(QCustomPlot* plot)
{
    if (!plot)
        return nullptr;
    auto it = g_states.find(plot);
    if (it != g_states.end())
        return it->second;
    auto* s = new GraphState(plot);
    g_states[plot] = s;
    // The entry must go with the widget: a later plot allocated at the same address would
    // otherwise pick up the old state. When destroyed is emitted the QCustomPlot part is already
    // gone, so the pointer serves here as a key and must not be dereferenced.
    QObject::connect(plot, &QObject::destroyed, [plot] { g_states.erase(plot); });
    return s;
}

} // namespace graph_detail

using namespace graph_detail;

namespace {

// qobject_cast gives null for a missing control and for one of another class, and stateOf passes
// that null on. This one test is why callers check the result before using it.
GraphState* graph(int panel, int ctrl) { return stateOf(qobject_cast<QCustomPlot*>(ctrlWidget(panel, ctrl))); }

// Shared body of both PlotXY overloads. It is a template so that unsigned x values reach double
// directly: 4000000000 stays positive, where a detour through int would not keep it.
template <class X>
int plotLine(int panel, int ctrl, const X* x, const double* y, int n, int color)
{
    GraphState* s = graph(panel, ctrl);
    if (!s || n < 1)
        return -1;
    // The axis is fixed at this moment; a later SetActiveYAxis leaves this line where it is.
    QCPGraph* g = s->plot->addGraph(s->plot->xAxis, s->axis(s->activeY));
    QVector<QCPGraphData> data(n);
    for (int i = 0; i < n; ++i)
        data[i] = QCPGraphData(double(x[i]), y[i]);
    // true tells QCustomPlot that the points are already sorted by x, so it does not sort them.
    // Callers must pass x in ascending order, because range lookups in the container rely on it.
    g->data()->set(data, true);
    QPen pen(toColor(color));
    pen.setWidth(1);
    g->setPen(pen);
    g->setLineStyle(QCPGraph::lsLine);
    g->setAntialiased(false);
    g->setAntialiasedFill(false);
    g->setAntialiasedScatters(false);
    const int handle = nextPlotHandle();
    s->plots[handle] = PlotRec{PlotRec::Line, g, nullptr, nullptr};
    s->changed();
    return handle;
}

} // namespace

QWidget* createGraphWidget(QWidget* parent)
{
    auto* plot = new QCustomPlot(parent);
    // The plot queued its first replot as it was made. The graph's own
    // queued replot does the same, except that showing the window (which
    // replots at the new size) makes it unnecessary.
    QCoreApplication::removePostedEvents(plot, QEvent::MetaCall);
    // The graph takes focus on a click so the program can tell that the user
    // is working on the chart.
    plot->setFocusPolicy(Qt::ClickFocus);
    // Creates the state at once and asks for the repaint that takes the place of the one removed
    // above.
    stateOf(plot)->changed();
    return plot;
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
    // Markers drawn against one y axis share a MarkerSet, so the record points to the set and not
    // to a single marker. The handle stored in the marker is what finds it again, as GetPlotInfo
    // does.
    MarkerSet* m = s->markerSet(s->activeY);
    const int handle = nextPlotHandle();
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
    const int handle = nextPlotHandle();
    s->plots[handle] = PlotRec{PlotRec::Text, nullptr, t, nullptr};
    s->changed();
    return handle;
}

// Plot -1 succeeds even on a graph with no plots, while any other handle that is not there returns
// -1 and changes nothing.
int DeleteGraphPlot(int panel, int ctrl, int plot, bool refreshNow)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return -1;
    if (plot == -1) {
        // removePlot takes the entry out of the map, so the loop starts from begin() each time
        // instead of advancing an iterator that is no longer valid.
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

// Rebuilds the description from the live drawing objects, so it reflects later changes such as
// SetPlotDashed. On false, *info is left untouched.
bool GetPlotInfo(int panel, int ctrl, int plot, PlotInfo* info)
{
    GraphState* s = graph(panel, ctrl);
    // count() comes first because operator[] below would add an empty record for an unknown
    // handle.
    if (!s || !s->plots.count(plot))
        return false;
    const PlotRec& rec = s->plots[plot];
    *info = PlotInfo{};
    switch (rec.kind) {
    case PlotRec::Line:
        info->kind = PLOT_LINE;
        info->color = fromColor(rec.graph->pen().color());
        info->yAxis = rec.graph->valueAxis() == s->plot->yAxis2 ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        // SetPlotDashed sets a custom dash pattern, which changes the pen's style as well, so
        // anything other than SolidLine counts as dashed.
        info->dashed = rec.graph->pen().style() != Qt::SolidLine;
        for (const QCPGraphData& d : *rec.graph->data()) {
            info->x.push_back(d.key);
            info->y.push_back(d.value);
        }
        break;
    case PlotRec::Point:
        info->kind = PLOT_POINT;
        info->yAxis = rec.markers == s->markers[1] ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        // The set holds the markers of other handles too, so the one wanted is searched for by its
        // handle.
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
        // The colour kept in the property takes precedence over the one the text is drawn in; the
        // drawn colour is used only where no property was set.
        info->color = rec.text->property("rtTextColor").isValid() ? rec.text->property("rtTextColor").toInt()
                                                                  : fromColor(rec.text->color());
        info->bgColor = rec.text->brush().style() == Qt::NoBrush ? kTransparent : fromColor(rec.text->brush().color());
        info->yAxis = rec.text->position->valueAxis() == s->plot->yAxis2 ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
        info->x = {rec.text->position->coords().x()};
        info->y = {rec.text->position->coords().y()};
        info->text = rec.text->text().toStdString();
        break;
    }
    return true;
}

void SetPlotDashed(int panel, int ctrl, int plot, bool dashed)
{
    GraphState* s = graph(panel, ctrl);
    if (!s || !s->plots.count(plot) || s->plots[plot].kind != PlotRec::Line)
        return;
    QCPGraph* g = s->plots[plot].graph;
    // Works on a copy of the pen so that colour and width survive. Dash lengths count in pen
    // widths: at the width of 1 set by plotLine, {6, 4} gives 6 pixels drawn and 4 left open.
    QPen pen = g->pen();
    if (dashed)
        pen.setDashPattern({6, 4}); // long enough to read as dashes on a steep trace
    else
        pen.setStyle(Qt::SolidLine);
    g->setPen(pen);
    s->changed();
}

PlotArea GetPlotTextBox(int panel, int ctrl, int plot)
{
    GraphState* s = graph(panel, ctrl);
    if (!s || !s->plots.count(plot) || s->plots[plot].kind != PlotRec::Text)
        return {};
    // Text boxes depend on the current size and ranges, so the layout has to be settled before
    // they are computed.
    s->layoutNow();
    // Rounds outwards so that the whole text is covered: a box from 10.4 to 30.7 becomes left 10,
    // width 21.
    const QRect r = textBoxes(s).at(s->plots[plot].text).toAlignedRect();
    return {r.left(), r.top(), r.width(), r.height()};
}

void SetActiveYAxis(int panel, int ctrl, GraphAxis axis)
{
    // Any value other than the right axis, the x axis included, selects the left one. Only plots
    // drawn afterwards are affected.
    if (GraphState* s = graph(panel, ctrl))
        s->activeY = axis == RIGHT_Y_AXIS ? RIGHT_Y_AXIS : LEFT_Y_AXIS;
}

// Equal limits are refused as well as reversed ones: after a call with 5 and 5 the previous range
// still stands.
void SetAxisRange(int panel, int ctrl, GraphAxis axis, double min, double max)
{
    GraphState* s = graph(panel, ctrl);
    // An empty or non-finite range would leave the axis unreadable; keep the
    // one there is.
    if (!s || !std::isfinite(min) || !std::isfinite(max) || !(min < max))
        return;
    s->axis(axis)->setRange(min, max);
    // The cursor is brought in line with the new range before the repaint is requested.
    s->updateTracer();
    s->changed();
}

void GetAxisRange(int panel, int ctrl, GraphAxis axis, double* min, double* max)
{
    GraphState* s = graph(panel, ctrl);
    // Without a graph both limits come back as 0.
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
    // The axis line wears the colour itself; its numbers and title are
    // drawn readable on the graph's background.
    a->setProperty("rtAxisColor", rgb & 0xFFFFFF);
    s->applyTextColors();
    s->changed();
}

int GetAxisColor(int panel, int ctrl, GraphAxis axis)
{
    GraphState* s = graph(panel, ctrl);
    // Reads the axis line's pen, which holds the colour that was set; the numbers and the title
    // may be drawn in another.
    return s ? fromColor(s->axis(axis)->basePen().color()) : 0;
}

void SetXLabelFormat(int panel, int ctrl, AxisLabelFormat format)
{
    GraphState* s = graph(panel, ctrl);
    if (!s)
        return;
    s->labelFormat = format;
    // Both tickers stay in the state, so switching back and forth loses no settings. The explicit
    // pointer type gives the two branches of the conditional a common type.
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
        // Stored in the time ticker whatever the present format is, so a formatter may be set
        // before the axis is switched to LABEL_TIME.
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
    // Tick labels are produced while drawing, so without this replot the list would describe the
    // previous range or size. The call therefore also repaints the graph.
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
    // Sides given a negative value are collected here and sized by QCustomPlot; the rest keep
    // their fixed value. With left 40 and the others -1, top, right and bottom are automatic and
    // the margins passed on are 40, 0, 0, 0, the zeros being replaced at layout.
    QCP::MarginSides automatic;
    if (left < 0)
        automatic |= QCP::msLeft;
    if (top < 0)
        automatic |= QCP::msTop;
    if (right < 0)
        automatic |= QCP::msRight;
    if (bottom < 0)
        automatic |= QCP::msBottom;
    r->setAutoMargins(automatic);
    r->setMargins(QMargins(std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0)));
    // Lets the plot area shrink to a single pixel, so that a larger minimum size does not compete
    // with fixed margins in a small control.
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
    // Covers the grids of all four axes, the right one included, since that axis stays visible.
    for (QCPAxis* a : p->axisRect()->axes())
        a->grid()->setVisible(false);
    s->cursorColor = kTransparent;
    s->updateTracer();
    // The panel's own colour, so that the scale reads as part of the panel.
    s->followsWindow = true;
    s->applyTextColors();
    p->axisRect()->setBackground(Qt::NoBrush);
    p->setProperty(kAxisOnlyProperty, true); // pictures of the panel draw it on their own ground
    s->changed();
}

void SetGraphGrid(int panel, int ctrl, bool visible)
{
    if (GraphState* s = graph(panel, ctrl)) {
        // The grid belongs to the x and left y axes; the right axis's own grid is not touched, so
        // its ticks add no second set of lines.
        for (QCPAxis* a : {s->plot->xAxis, s->plot->yAxis})
            a->grid()->setVisible(visible);
        s->changed();
    }
}

void SetZoomStyle(int panel, int ctrl, int style)
{
    GraphState* s = graph(panel, ctrl);
    // Nothing is drawn differently, so no repaint is requested; the style matters only to later
    // mouse input.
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
    // cursorY is in units of the axis the cursor's value came from, which need not be the axis it
    // is to be read on.
    if (s->cursorValueAxis != s->cursorRefAxis) {
        // Same height on the screen, read against the other axis.
        s->layoutNow();
        // Goes through the pixel row, which needs a settled layout. With a left axis of 0 to 100
        // and a right axis of 0 to 10, both linear, a cursor at 50 on the left lies halfway up and
        // reads 5 on the right.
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
