#include "rt/print.h"

#include <qcustomplot.h>

#include <QPrintDialog>
#include <QPrinter>
#include <optional>

#include "rt/panel.h"

namespace rt {
namespace {

struct PdfSeam {
    std::string path;
    bool accept = true;
};
std::optional<PdfSeam> g_pdf;

} // namespace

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
