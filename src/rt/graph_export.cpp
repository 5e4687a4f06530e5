// Pictures of a part of a panel: PNG, SVG and PDF through one painter.
#include <qcustomplot.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include "rt/graph.h"
#include "rt/graph_state.h"
#include "rt/panel.h"
#include "rt/picture.h"
#include "rt/whole_file.h"

namespace rt {
namespace picture {

QRect areaOf(QWidget* panel, std::span<const int> ctrls, int handle)
{
    QRect area;
    for (int id : ctrls)
        if (QWidget* w = ctrlWidget(handle, id); w && w->isVisibleTo(panel))
            area |= QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
    return area;
}

// The controls as the window draws them, then each graph in it again as a
// drawing, so that traces and texts stay vectors.
void paintArea(QCPPainter& painter, QWidget* panel, const QRect& area, bool withCursor)
{
    painter.fillRect(QRect(QPoint(0, 0), area.size()), Qt::white);
    const QList<QCustomPlot*> plots = panel->findChildren<QCustomPlot*>();
    QRegion rest(area);
    for (QCustomPlot* plot : plots)
        if (plot->isVisibleTo(panel))
            rest -= QRect(plot->mapTo(panel, QPoint(0, 0)), plot->size());
    // Without the window's own background: the picture has a white ground.
    // render() puts the top left of the region's bounding box at the offset,
    // and with the graphs cut out that box may start lower than the area.
    panel->render(&painter, rest.boundingRect().topLeft() - area.topLeft(), rest, QWidget::DrawChildren);
    for (QCustomPlot* plot : plots) {
        const QRect r(plot->mapTo(panel, QPoint(0, 0)), plot->size());
        if (!plot->isVisibleTo(panel) || !area.intersects(r))
            continue;
        painter.save();
        painter.translate(r.topLeft() - area.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), plot->size()));
        // A trace as one polyline rather than segment by segment: the same
        // pixels, in half the time for a picture larger than the screen,
        // whose wide lines are costly to stroke one at a time.
        const bool fast = plot->plottingHints().testFlag(QCP::phFastPolylines);
        plot->setPlottingHint(QCP::phFastPolylines, true);
        // A graph on a dark desktop is drawn as on paper: white, black texts;
        // a scale that wears the panel's colour on the screen stands on the
        // picture's white ground like the rest.
        graph_detail::GraphState* state = graph_detail::stateOf(plot);
        state->paperLook = true;
        state->applyTextColors();
        const bool axisOnly = plot->property(graph_detail::kAxisOnlyProperty).toBool();
        if (axisOnly)
            plot->setBackground(Qt::NoBrush);
        // The cursor line is where the user last clicked, not part of the
        // recording: a document or a page goes without it.
        const bool cursorShown = state->tracer->visible();
        if (!withCursor)
            state->tracer->setVisible(false);
        plot->toPainter(&painter, plot->width(), plot->height());
        state->tracer->setVisible(cursorShown);
        state->paperLook = false;
        state->applyTextColors();
        plot->setPlottingHint(QCP::phFastPolylines, fast);
        painter.restore();
    }
}

void setVectorModes(QCPPainter& painter)
{
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
}

namespace {

// Room above and below the header's lines, in lines.
constexpr double kHeaderPad = 0.5;

// The right-hand text shares the first line where both fit across the
// width, with a gap of one line's height; otherwise it takes a line of its
// own under the others.
bool rightOnItsOwnLine(const PictureHeader& h, const QFontMetricsF& fm, double width)
{
    if (h.right.empty() || h.lines.empty())
        return false;
    const double both = fm.horizontalAdvance(QString::fromStdString(h.lines[0])) + fm.lineSpacing() +
                        fm.horizontalAdvance(QString::fromStdString(h.right));
    return both > width;
}

} // namespace

double headerHeight(const PictureHeader& header, const QFont& font, QPaintDevice* device, double width)
{
    if (header.empty())
        return 0;
    const QFontMetricsF fm(font, device);
    const std::size_t lines =
        std::max<std::size_t>(1, header.lines.size()) + (rightOnItsOwnLine(header, fm, width) ? 1 : 0);
    return std::ceil(fm.lineSpacing() * (double(lines) + 2 * kHeaderPad));
}

void paintHeader(QPainter& painter, const PictureHeader& header, const QFont& font, double width)
{
    if (header.empty())
        return;
    painter.save();
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    const double line = fm.lineSpacing();
    const double pad = line * kHeaderPad;
    painter.setPen(Qt::black);
    const QString right = QString::fromStdString(header.right);
    const bool ownLine = rightOnItsOwnLine(header, fm, width);
    double y = pad;
    for (const std::string& text : header.lines) {
        // A line longer than the page ends in an ellipsis.
        const QString shown = fm.elidedText(QString::fromStdString(text), Qt::ElideRight, width);
        painter.drawText(QRectF(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += line;
    }
    if (!right.isEmpty())
        painter.drawText(QRectF(0, ownLine ? y : pad, width, line), Qt::AlignRight | Qt::AlignVCenter, right);
    const double bottom = headerHeight(header, font, painter.device(), width);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), std::max(1.0, line / 16)));
    painter.drawLine(QPointF(0, bottom - pad / 2), QPointF(width, bottom - pad / 2));
    painter.restore();
}

} // namespace picture

namespace {

// Draws the header and the area onto an SVG or PDF device; false when the
// device could not be painted on or not finished.
bool paintVector(QPaintDevice* device, QWidget* panel, const QRect& area, const PictureOptions& options)
{
    QCPPainter painter;
    if (!painter.begin(device))
        return false;
    picture::setVectorModes(painter);
    const double top = picture::headerHeight(options.header, panel->font(), device, area.width());
    if (top > 0) {
        painter.fillRect(QRectF(0, 0, area.width(), top), Qt::white);
        picture::paintHeader(painter, options.header, panel->font(), area.width());
    }
    painter.translate(0, top);
    picture::paintArea(painter, panel, area, options.withCursor);
    return painter.end();
}

} // namespace

void GetPanelAreaRect(int panel, std::span<const int> ctrls, int* left, int* top, int* width, int* height)
{
    QWidget* p = panelWidget(panel);
    const QRect r = p ? picture::areaOf(p, ctrls, panel) : QRect();
    *left = r.isValid() ? r.left() : 0;
    *top = r.isValid() ? r.top() : 0;
    *width = r.isValid() ? r.width() : 0;
    *height = r.isValid() ? r.height() : 0;
}

int SavePanelAreaImage(int panel, std::span<const int> ctrls, ImageFormat format, double scale, const std::string& path,
                       std::string* error, const PictureOptions& options)
{
    QWidget* p = panelWidget(panel);
    const QRect area = p ? picture::areaOf(p, ctrls, panel) : QRect();
    if (!area.isValid())
        return kExportNoArea;

    // The picture is drawn in memory and written as every file of the
    // program is: whole or not at all.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    auto failed = [&](const std::string& why) {
        if (error)
            *error = why;
        return kExportCannotWrite;
    };

    bool ok = true;
    if (format == ImageFormat::Png) {
        const double s = scale > 0 ? scale : 1.0;
        QImage image(QSize(qRound(area.width() * s), qRound(area.height() * s)), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return failed("The picture is too large.");
        // Drawn at the screen's 96 dpi and enlarged as a whole: the graphs
        // lay out their margins, tick labels and titles in screen pixels,
        // so fonts must be sized in screen pixels too. An image of more dots
        // per inch would size every point-sized font by its own resolution
        // as well, on top of the enlargement, and the texts would outgrow
        // the room the layout gave them.
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        QCPPainter painter(&image);
        // Lines one screen pixel wide grow with the scale, as on the screen.
        if (s > 1.0)
            painter.setMode(QCPPainter::pmNonCosmetic);
        painter.scale(s, s);
        picture::paintArea(painter, p, area, true);
        painter.end();
        // The file says how large the picture is meant to be: the size of
        // the chart on the screen, at s times the screen's resolution.
        image.setDotsPerMeterX(qRound(96 * s / 0.0254));
        image.setDotsPerMeterY(qRound(96 * s / 0.0254));
        ok = image.save(&file, "PNG");
    } else {
        // SVG and PDF are drawn at 96 units per inch: the header is
        // measured on a device of that resolution.
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDotsPerMeterX(qRound(96 / 0.0254));
        probe.setDotsPerMeterY(qRound(96 / 0.0254));
        const double top = std::ceil(picture::headerHeight(options.header, p->font(), &probe, area.width()));
        const QSize size(area.width(), area.height() + int(top));
        if (format == ImageFormat::Svg) {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setResolution(96);
            svg.setTitle(p->windowTitle());
            ok = paintVector(&svg, p, area, options);
        } else {
            QPdfWriter pdf(&file);
            pdf.setResolution(96);
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96), QPageSize::Point));
            pdf.setCreator(p->windowTitle());
            ok = paintVector(&pdf, p, area, options);
        }
    }
    if (!ok)
        return failed("The picture could not be drawn.");
    file.close();
    const FileWrite written =
        writeTextWhole(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return written.ok() ? 0 : failed(fileErrorText(written.error));
}

} // namespace rt
