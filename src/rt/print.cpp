#include "rt/print.h"

#include <qcustomplot.h>

#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <optional>

#include "rt/panel.h"
#include "rt/picture.h"

namespace rt {
namespace {

struct PdfSeam {
    std::string path;
    bool accept = true;
};
std::optional<PdfSeam> g_pdf;
std::function<bool(QPrintPreviewDialog&)> g_previewResponder;

// One page: the header across the top of the printable area, the controls
// under it as large as the rest of the page allows, centred across.
bool paintPage(QPrinter* printer, QWidget* panel, const QRect& area, const PictureHeader& header)
{
    QCPPainter painter;
    if (!painter.begin(printer))
        return false;
    picture::setVectorModes(painter);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double top = picture::headerHeight(header, panel->font(), printer, page.width());
    picture::paintHeader(painter, header, panel->font(), page.width());
    const QRectF room(0, top, page.width(), std::max(1.0, page.height() - top));
    const double scale = std::min(room.width() / area.width(), room.height() / area.height());
    painter.translate(room.left() + (room.width() - area.width() * scale) / 2, room.top());
    painter.scale(scale, scale);
    picture::paintArea(painter, panel, area, false);
    return painter.end();
}

} // namespace

void setPrintPreviewResponder(std::function<bool(QPrintPreviewDialog&)> responder)
{
    g_previewResponder = std::move(responder);
}

int PrintPanelArea(int panel, std::span<const int> ctrls, const PictureHeader& header, const std::string& jobName)
{
    QWidget* w = panelWidget(panel);
    const QRect area = w ? picture::areaOf(w, ctrls, panel) : QRect();
    if (!area.isValid())
        return -1;

    // At screen resolution the fonts of the graphs keep the size they have
    // on the screen relative to the drawing, which is laid out in screen
    // pixels; the drawing itself is vectors and stays sharp on any printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(QString::fromStdString(jobName));
    const bool inches = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    printer.setPageSize(QPageSize(inches ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    QPrintPreviewDialog preview(&printer, w);
    preview.setWindowTitle(QStringLiteral("Print chart"));
    // The preview draws the page on its own printer, and Print draws it
    // again on the real one: the last drawing tells how the print went.
    bool lastDrawn = true;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* target) { lastDrawn = paintPage(target, w, area, header); });
    if (g_previewResponder) {
        if (!g_previewResponder(preview))
            return kPrintCancelled;
        return paintPage(&printer, w, area, header) ? 0 : kPrintFailed;
    }
    // A window as large as the main one shows the page big enough to read.
    preview.resize(w->window()->size());
    if (preview.exec() != QDialog::Accepted)
        return kPrintCancelled;
    return lastDrawn ? 0 : kPrintFailed;
}

void setPrintToPdf(const std::string& pdfPath, bool accept) { g_pdf = PdfSeam{pdfPath, accept}; }
void clearPrintToPdf() { g_pdf.reset(); }

int PrintPanel(int panel, bool showDialog)
{
    QWidget* w = panelWidget(panel);
    if (!w)
        return -1;

    // At screen resolution the fonts of the panel and of the graphs keep the
    // size they have on the screen relative to the drawing; the graphs are
    // drawn as vectors, so they stay sharp anyway.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(w->width() > w->height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (g_pdf) {
        if (!g_pdf->accept)
            return kPrintCancelled;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(g_pdf->path));
    } else if (showDialog) {
        QPrintDialog dialog(&printer, w);
        if (dialog.exec() != QDialog::Accepted)
            return kPrintCancelled;
    }

    const QList<QCustomPlot*> plots = w->findChildren<QCustomPlot*>();
    QCPPainter painter;
    if (!painter.begin(&printer))
        return kPrintFailed;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);

    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale =
        std::min(double(page.width()) / std::max(1, w->width()), double(page.height()) / std::max(1, w->height()));
    painter.scale(scale, scale);

    // The panel without its graphs, then each graph drawn again as lines and
    // texts at its place, so the traces print at the printer's resolution.
    QRegion rest(w->rect());
    for (QCustomPlot* plot : plots)
        if (plot->isVisibleTo(w))
            rest -= QRect(plot->mapTo(w, QPoint(0, 0)), plot->size());
    w->render(&painter, QPoint(), rest, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QCustomPlot* plot : plots) {
        if (!plot->isVisibleTo(w))
            continue;
        painter.save();
        painter.translate(plot->mapTo(w, QPoint(0, 0)));
        painter.setClipRect(QRect(QPoint(0, 0), plot->size()));
        plot->toPainter(&painter, plot->width(), plot->height());
        painter.restore();
    }
    return painter.end() ? 0 : kPrintFailed;
}

} // namespace rt
