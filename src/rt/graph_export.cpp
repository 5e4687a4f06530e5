// Pictures of a part of a panel: PNG, SVG and PDF through one painter.
#include <qcustomplot.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "rt/graph.h"
#include "rt/graph_state.h"
#include "rt/panel.h"
#include "rt/whole_file.h"

namespace rt {
namespace {

// The area of the controls in panel coordinates; empty when none exists.
QRect areaOf(QWidget* panel, std::span<const int> ctrls, int handle)
{
    QRect area;
    for (int id : ctrls)
        if (QWidget* w = ctrlWidget(handle, id); w && w->isVisibleTo(panel))
            area |= QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
    return area;
}

// Draws the area of the panel with the painter's origin at its top left:
// the controls as the window draws them, then each graph in it again as a
// drawing, so that traces and texts stay vectors.
void paintArea(QCPPainter& painter, QWidget* panel, const QRect& area)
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
        // A scale that wears the panel's colour on the screen stands on the
        // picture's white ground like the rest.
        // A graph on a dark desktop is drawn as on paper: white, black texts.
        graph_detail::GraphState* state = graph_detail::stateOf(plot);
        state->paperLook = true;
        state->applyTextColors();
        const bool axisOnly = plot->property(graph_detail::kAxisOnlyProperty).toBool();
        if (axisOnly)
            plot->setBackground(Qt::NoBrush);
        plot->toPainter(&painter, plot->width(), plot->height());
        state->paperLook = false;
        state->applyTextColors();
        plot->setPlottingHint(QCP::phFastPolylines, fast);
        painter.restore();
    }
}

// Drawings for SVG and PDF: no cached pixmaps of labels, and lines of one
// screen pixel (1/96 inch) rather than hairlines, which a 1200 dpi printer
// or a zoomed viewer would draw nearly invisible.
void setVectorModes(QCPPainter& painter)
{
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
}

// Draws the area onto an SVG or PDF device; false when the device could not
// be painted on or not finished.
bool paintVector(QPaintDevice* device, QWidget* panel, const QRect& area)
{
    QCPPainter painter;
    if (!painter.begin(device))
        return false;
    setVectorModes(painter);
    paintArea(painter, panel, area);
    return painter.end();
}

} // namespace

void GetPanelAreaRect(int panel, std::span<const int> ctrls, int* left, int* top, int* width, int* height)
{
    QWidget* p = panelWidget(panel);
    const QRect r = p ? areaOf(p, ctrls, panel) : QRect();
    *left = r.isValid() ? r.left() : 0;
    *top = r.isValid() ? r.top() : 0;
    *width = r.isValid() ? r.width() : 0;
    *height = r.isValid() ? r.height() : 0;
}

int SavePanelAreaImage(int panel, std::span<const int> ctrls, ImageFormat format, double scale, const std::string& path,
                       std::string* error)
{
    QWidget* p = panelWidget(panel);
    const QRect area = p ? areaOf(p, ctrls, panel) : QRect();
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
        image.setDotsPerMeterX(qRound(96 * s / 0.0254));
        image.setDotsPerMeterY(qRound(96 * s / 0.0254));
        QCPPainter painter(&image);
        // Lines one screen pixel wide grow with the scale, as on the screen.
        if (s > 1.0)
            painter.setMode(QCPPainter::pmNonCosmetic);
        painter.scale(s, s);
        paintArea(painter, p, area);
        painter.end();
        ok = image.save(&file, "PNG");
    } else if (format == ImageFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(area.size());
        svg.setViewBox(QRect(QPoint(0, 0), area.size()));
        svg.setResolution(96);
        svg.setTitle(p->windowTitle());
        ok = paintVector(&svg, p, area);
    } else {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(area.width() * 72.0 / 96, area.height() * 72.0 / 96), QPageSize::Point));
        pdf.setCreator(p->windowTitle());
        ok = paintVector(&pdf, p, area);
    }
    if (!ok)
        return failed("The picture could not be drawn.");
    file.close();
    const FileWrite written =
        writeTextWhole(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return written.ok() ? 0 : failed(fileErrorText(written.error));
}

} // namespace rt
