// Plot items of a graph control: lines, marker points, texts, and the state
// that keeps them apart by handle.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "rt/contrast.h"
#include "rt/graph_state.h"

namespace rt::graph_detail {

namespace {
int g_nextHandle = 1;
} // namespace

int nextPlotHandle() { return g_nextHandle++; }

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

void MarkerSet::draw(QCPPainter* painter)
{
    painter->setAntialiasing(false);
    for (const Marker& m : markers) {
        const QColor c = toColor(m.color);
        QCPScatterStyle s(shapeOf(m.style), c, m.style == POINT_EMPTY_SQUARE ? QColor(Qt::transparent) : c, 7);
        s.applyTo(painter, QPen(c));
        s.drawShape(painter, coordsToPixels(m.x, m.y));
    }
}

double TimeTicker::getTickStep(const QCPRange& range)
{
    static const double steps[] = {1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                   900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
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

int TimeTicker::getSubTickCount(double step)
{
    if (step >= 86400)
        return 3;
    const double unit = step >= 3600 ? 3600 : step >= 60 ? 60 : 1;
    const int n = int(step / unit);
    return n == 2 || n == 10 || n == 30 ? 1 : n == 15 || n == 6 ? 2 : n == 5 ? 4 : n == 12 ? 3 : 1;
}

QString TimeTicker::getTickLabel(double tick, const QLocale&, QChar, int)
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

namespace {

// The size of a text with its padding, in the text's own font.
QSizeF textSize(const QCPItemText* t)
{
    const QFontMetricsF fm(t->font());
    const QRectF box = fm.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, t->text());
    const QMargins pad = t->padding();
    return {box.width() + pad.left() + pad.right(), box.height() + pad.top() + pad.bottom()};
}

// Moves a box inside the area where it fits; a box larger than the area
// keeps its left or top edge inside.
QRectF clampInto(QRectF box, const QRectF& area)
{
    box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() - box.width())));
    box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() - box.height())));
    return box;
}

bool overlapsAny(const QRectF& box, const std::vector<QRectF>& taken)
{
    return std::any_of(taken.begin(), taken.end(), [&](const QRectF& r) { return r.intersects(box); });
}

// The place of one text: right of and above its point, flipped where the
// edge would cut it, then the nearest free place up or down in steps of half
// its height; where the column is full, the same search one text width
// further along.
QRectF placeText(const QCPItemText* t, const QRectF& area, const std::vector<QRectF>& taken)
{
    const QPointF at = t->position->pixelPosition();
    const QSizeF size = textSize(t);
    QRectF want(at.x(), at.y() - size.height(), size.width(), size.height());
    if (want.right() > area.right() && at.x() - size.width() >= area.left())
        want.moveRight(at.x());
    if (want.top() < area.top())
        want.moveTop(at.y());
    want = clampInto(want, area);
    const double step = std::max(1.0, size.height() / 2);
    const int rows = int(area.height() / step) + 1;
    const int columns = std::max(1, int(area.width() / std::max(1.0, size.width())));
    for (int col = 0; col < columns; ++col)
        for (int k = 0; k <= 2 * rows; ++k) {
            // 0, +1, -1, +2, -2 ...: down first, then up, nearest first.
            const int shift = (k + 1) / 2 * (k % 2 ? 1 : -1);
            QRectF box = want.translated(col * size.width(), shift * step);
            if (box.top() < area.top() - 0.5 || box.bottom() > area.bottom() + 0.5 || box.right() > area.right() + 0.5)
                continue;
            if (!overlapsAny(box, taken))
                return box;
        }
    return want;
}

} // namespace

std::map<const QCPItemText*, QRectF> textBoxes(const GraphState* s)
{
    std::map<const QCPItemText*, QRectF> out;
    const QRectF area = s->plot->axisRect()->rect();
    std::vector<QRectF> taken;
    for (const auto& [handle, rec] : s->plots)
        if (rec.kind == PlotRec::Text && rec.text) {
            const QRectF box = placeText(rec.text, area, taken);
            taken.push_back(box);
            out[rec.text] = box;
        }
    return out;
}

void EdgeText::draw(QCPPainter* painter)
{
    const GraphState* s = stateOf(parentPlot());
    const auto boxes = textBoxes(s);
    const auto it = boxes.find(this);
    if (it == boxes.end())
        return;
    const QRectF box = it->second;
    if (brush().style() != Qt::NoBrush) {
        painter->fillRect(box, brush());
    } else {
        QColor veil = toColor(s->background());
        veil.setAlpha(210);
        painter->fillRect(box, veil);
    }
    painter->setFont(mainFont());
    painter->setPen(QPen(mainColor()));
    const QMargins pad = padding();
    painter->drawText(box.adjusted(pad.left(), pad.top(), -pad.right(), -pad.bottom()), Qt::AlignLeft | Qt::AlignTop,
                      text());
}

GraphState::GraphState(QCustomPlot* p) : QObject(p), plot(p), numberTicker(p->xAxis->ticker())
{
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
    // Every change repaints all layers, the cursor's too, so the cursor's
    // layer shares the graph's one paint buffer instead of holding a second
    // buffer of the graph's full size.
    p->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    band = new QRubberBand(QRubberBand::Rectangle, p);
    band->hide();
    p->installEventFilter(this);
    keepCornerLabelsApart();
    applyTextColors();
}

void GraphState::keepCornerLabelsApart()
{
    // The lowest label of a value axis stands on the plot's bottom edge,
    // half of it below; the x axis's first or last label stands right under
    // it there. The x labels keep that half height and a little clear.
    const QFontMetrics fm(plot->yAxis->tickLabelFont());
    plot->xAxis->setTickLabelPadding(std::max(5, (fm.height() + 1) / 2 + 3));
}

int GraphState::background() const
{
    if (paperLook)
        return 0xFFFFFF;
    return fromColor(plot->palette().color(followsWindow ? QPalette::Window : QPalette::Base));
}

void GraphState::applyTextColors()
{
    // The plot wears the palette's colour for text fields (white on a light
    // desktop, dark on a dark one); the axis-only graph the panel's own.
    const QPalette& pal = plot->palette();
    const int bg = background();
    const QColor ink = paperLook ? QColor(Qt::black) : pal.color(followsWindow ? QPalette::WindowText : QPalette::Text);
    plot->setBackground(QBrush(toColor(bg)));
    // The grid a quarter of the way from the background to the text: seen,
    // and never louder than the traces.
    const QColor ground = toColor(bg);
    const QColor gridColor((ground.red() * 3 + ink.red()) / 4, (ground.green() * 3 + ink.green()) / 4,
                           (ground.blue() * 3 + ink.blue()) / 4);
    for (QCPAxis* a : plot->axisRect()->axes()) {
        a->grid()->setPen(QPen(gridColor, 0, Qt::DotLine));
        const QVariant want = a->property("rtAxisColor");
        if (want.isValid()) {
            const QColor c = toColor(readableOn(want.toInt(), bg));
            a->setTickLabelColor(c);
            a->setLabelColor(c);
        } else {
            a->setBasePen(QPen(ink, 0));
            a->setTickPen(QPen(ink, 0));
            a->setSubTickPen(QPen(ink, 0));
            a->setTickLabelColor(ink);
            a->setLabelColor(ink);
        }
    }
    if (cursorColor != kTransparent)
        tracer->setPen(QPen(toColor(readableOn(cursorColor, bg))));
    for (auto& [handle, rec] : plots)
        if (rec.kind == PlotRec::Text && rec.text) {
            const QVariant want = rec.text->property("rtTextColor");
            const int under = rec.text->brush().style() == Qt::NoBrush ? bg : fromColor(rec.text->brush().color());
            if (want.isValid())
                rec.text->setColor(toColor(readableOn(want.toInt(), under)));
        }
}

bool GraphState::eventFilter(QObject* obj, QEvent* ev)
{
    // The plot replots itself at its new size with all changes made so far.
    if (obj == plot && ev->type() == QEvent::Resize)
        replotQueued = false;
    // A new palette (a dark desktop theme) changes the plot's background:
    // its grid, axes and texts follow.
    if (obj == plot && ev->type() == QEvent::PaletteChange) {
        applyTextColors();
        changed();
    }
    // The axes took the widget's font when they were made; a larger desktop
    // font later reaches them here, and the margins grow to hold the labels.
    if (obj == plot && ev->type() == QEvent::FontChange) {
        for (QCPAxis* a : plot->axisRect()->axes()) {
            a->setTickLabelFont(plot->font());
            a->setLabelFont(plot->font());
        }
        for (auto& [handle, rec] : plots)
            if (rec.kind == PlotRec::Text && rec.text)
                rec.text->setFont(plot->font());
        keepCornerLabelsApart();
        changed();
    }
    return false;
}

QCPAxis* GraphState::axis(GraphAxis a) const
{
    return a == X_AXIS ? plot->xAxis : a == RIGHT_Y_AXIS ? plot->yAxis2 : plot->yAxis;
}

void GraphState::syncViewport()
{
    if (plot->viewport() != plot->rect())
        plot->setViewport(plot->rect());
}

void GraphState::layoutNow()
{
    syncViewport();
    plot->plotLayout()->update(QCPLayoutElement::upPreparation);
    plot->plotLayout()->update(QCPLayoutElement::upMargins);
    plot->plotLayout()->update(QCPLayoutElement::upLayout);
}

void GraphState::changed()
{
    syncViewport();
    // One replot for all the changes of one pass of the event loop. The
    // plot's own queued replot would run even after a resize has replotted
    // the same picture (as when the window is first shown), so the request
    // is kept here, where a resize can drop it.
    if (replotQueued)
        return;
    replotQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(replotQueued, false))
            plot->replot();
    });
}

MarkerSet* GraphState::markerSet(GraphAxis y)
{
    MarkerSet*& m = markers[y == RIGHT_Y_AXIS ? 1 : 0];
    if (!m) {
        m = new MarkerSet(plot->xAxis, axis(y));
        m->setLayer(QStringLiteral("markers"));
    }
    return m;
}

void GraphState::removePlot(std::map<int, PlotRec>::iterator it)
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

QCPItemText* newText(GraphState* s, double x, double y, const std::string& text, int color, int bg)
{
    auto* t = new EdgeText(s->plot);
    t->position->setType(QCPItemPosition::ptPlotCoords);
    t->position->setAxes(s->plot->xAxis, s->axis(s->activeY));
    t->position->setCoords(x, y);
    t->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    t->setText(QString::fromStdString(text));
    t->setFont(s->plot->font());
    // The colour asked for is kept; the text is drawn in a readable one.
    t->setProperty("rtTextColor", color);
    t->setColor(toColor(readableOn(color, bg != kTransparent ? bg : s->background())));
    t->setPadding(QMargins(2, 0, 2, 0));
    if (bg != kTransparent)
        t->setBrush(QBrush(toColor(bg)));
    return t;
}

} // namespace rt::graph_detail
