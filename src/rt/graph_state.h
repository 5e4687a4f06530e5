// The inside of a graph control, shared by its plot items, its mouse and zoom
// handling and the functions of rt/graph.h. Not for the program: it uses
// only rt/graph.h.
#pragma once

#include <qcustomplot.h>

#include <QRubberBand>
#include <map>

#include "rt/graph_bind.h"
#include "rt/graph_types.h"

namespace rt::graph_detail {

// Set on a graph that shows only a scale on the panel's own colour.
inline constexpr const char* kAxisOnlyProperty = "talverionAxisOnly";

inline QColor toColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
inline int fromColor(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

QCPScatterStyle::ScatterShape shapeOf(PointStyle style);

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
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

private:
    template <class F>
    QCPRange range(F get, bool& found) const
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
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double step) override;
    QString getTickLabel(double tick, const QLocale&, QChar, int) override;
};

// A text that stays readable: it sits right of and above its point, flips
// to the other side where it would be cut at the edge of the plot area, and
// moves up or down where an earlier text already stands. A text without a
// background of its own is drawn on a veil of the plot's background, so that
// a trace under it does not cross its letters.
class EdgeText : public QCPItemText {
public:
    using QCPItemText::QCPItemText;

protected:
    void draw(QCPPainter* painter) override;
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

    // The axis-only graph wears the panel's colour and follows a change of
    // the palette; other graphs keep the plot's own white.
    bool followsWindow = false;
    // Drawn as on paper (white, black texts) whatever the desktop's palette:
    // pictures and prints of the graph.
    bool paperLook = false;
    // A replot is due at the next pass of the event loop.
    bool replotQueued = false;

    explicit GraphState(QCustomPlot* p);

    // What axis texts and plot texts are drawn on: the palette's colour for
    // text fields, or the panel's for the axis-only graph.
    int background() const;
    // Paints the plot's background, grid and plain axes after the palette,
    // and every axis text and plot text in the colour asked for, made
    // readable on the background (rt/contrast.h).
    void applyTextColors();
    // Room between the x axis and its labels, after the tick labels' font.
    void keepCornerLabelsApart();
    bool eventFilter(QObject* obj, QEvent* ev) override;

    QCPAxis* axis(GraphAxis a) const;

    // A graph that has never been shown has not had its size handed to the
    // plot yet; geometry, printing and hit tests need the real one.
    void syncViewport();
    void layoutNow();
    void changed();

    MarkerSet* markerSet(GraphAxis y);
    void removePlot(std::map<int, PlotRec>::iterator it);

    // The cursor and the mouse (graph_mouse.cpp).
    void updateTracer();
    void placeCursor(QPointF pos);
    void send(int event);
    // Which axis (if any) lies under a point outside the plot area.
    // Each axis owns the strip between the plot area and the control's edge
    // on its side.
    QCPAxis* axisUnder(QPoint pos) const;
    static void scaleAround(QCPAxis* a, double factor, double pixel);
    static void panAxis(QCPAxis* a, const QCPRange& start, double fromPx, double toPx);
    void onPress(QMouseEvent* e);
    void onMove(QMouseEvent* e);
    void onRelease(QMouseEvent* e);
    void onWheel(QWheelEvent* e);
};

// The state of a graph widget, made on first use.
GraphState* stateOf(QCustomPlot* plot);
// A new plot handle, unique for the whole run.
int nextPlotHandle();
QCPItemText* newText(GraphState* s, double x, double y, const std::string& text, int color, int bg);
// Where each text of the graph is drawn at the plot's present layout, in
// pixels of the control: every text inside the plot area where it fits, no
// two overlapping where room allows. Texts drawn earlier keep the better
// places.
std::map<const QCPItemText*, QRectF> textBoxes(const GraphState* s);

} // namespace rt::graph_detail
