#include "history/chart_picture.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace history {

namespace {

std::function<bool(QPrintPreviewDialog&)>& responder()
{
    static std::function<bool(QPrintPreviewDialog&)> r;
    return r;
}

constexpr double kPad = 6; // screen pixels around the header's and the caption's text

double lineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

double headerHeight(const PictureText& text, const QFont& font)
{
    return text.header.isEmpty() ? 0 : static_cast<double>(text.header.size()) * lineHeight(font) + 2 * kPad + 1;
}

double captionHeight(const PictureText& text, const QFont& font)
{
    return text.caption.isEmpty() ? 0 : lineHeight(font) + 2 * kPad;
}

QSizeF pictureSize(const QCustomPlot* plot, const PictureText& text)
{
    const QFont& font = plot->font();
    return {static_cast<double>(plot->width()), headerHeight(text, font) + plot->height() + captionHeight(text, font)};
}

// The picture from the painter's origin, in screen pixels: header, chart, caption.
void paintPicture(QCPPainter& painter, QCustomPlot* plot, const PictureText& text)
{
    const QFont& font = plot->font();
    const double w = plot->width(), line = lineHeight(font);
    const QFontMetricsF metrics(font);
    painter.fillRect(QRectF(QPointF(0, 0), pictureSize(plot, text)), Qt::white);
    painter.setPen(Qt::black);
    double y = kPad;
    const double stampWidth = text.stamp.isEmpty() ? 0 : metrics.horizontalAdvance(text.stamp) + 2 * kPad;
    for (qsizetype i = 0; i < text.header.size(); ++i) {
        QFont f = font;
        f.setBold(i == 0);
        painter.setFont(f);
        // A long line is cut at the right, never drawn over the stamp or off the picture.
        const double room = w - 2 * kPad - (i == 0 ? stampWidth : 0);
        const QString shown = QFontMetricsF(f).elidedText(text.header[i], Qt::ElideRight, room);
        painter.drawText(QRectF(kPad, y, room, line), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (i == 0 && !text.stamp.isEmpty()) {
            painter.setFont(font);
            painter.drawText(QRectF(kPad, y, w - 2 * kPad, line), Qt::AlignRight | Qt::AlignVCenter, text.stamp);
        }
        y += line;
    }
    const double top = headerHeight(text, font);
    if (top > 0)
        painter.drawLine(QPointF(kPad, top - 1), QPointF(w - kPad, top - 1));
    painter.save();
    painter.translate(0, top);
    plot->toPainter(&painter, plot->width(), plot->height());
    painter.restore();
    if (!text.caption.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString shown = metrics.elidedText(text.caption, Qt::ElideMiddle, w - 2 * kPad);
        painter.drawText(QRectF(kPad, top + plot->height() + kPad, w - 2 * kPad, line),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

// Vector drawings: no cached label pixmaps.
bool paintVector(QPaintDevice* device, QCustomPlot* plot, const PictureText& text, double scale)
{
    QCPPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    paintPicture(painter, plot, text);
    return painter.end();
}

bool paintPage(QPrinter* printer, QCustomPlot* plot, const PictureText& text)
{
    QCPPainter painter;
    if (!painter.begin(printer))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QSizeF size = pictureSize(plot, text);
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.translate((page.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    paintPicture(painter, plot, text);
    return painter.end();
}

} // namespace

void setPrintPreviewResponder(std::function<bool(QPrintPreviewDialog&)> r) { responder() = std::move(r); }

QString writeChartPicture(QCustomPlot* plot, const PictureText& text, const QString& path, int pngScale)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QSizeF size = pictureSize(plot, text);
    const QSize whole(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    bool ok = true;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(whole);
        svg.setViewBox(QRect(QPoint(0, 0), whole));
        svg.setTitle(text.header.isEmpty() ? QStringLiteral("History") : text.header.front());
        ok = paintVector(&svg, plot, text, 1);
    } else if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
        // The page is the picture: a screen pixel is 0.75 pt at the screen's
        // 96 dots an inch, so the fonts keep their size against the chart.
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(whole.width() * 0.75, whole.height() * 0.75), QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        pdf.setTitle(text.header.isEmpty() ? QStringLiteral("History") : text.header.front());
        ok = paintVector(&pdf, plot, text, 1);
    } else {
        const int scale = std::max(pngScale, 1);
        QImage image(whole * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QCPPainter painter;
        ok = painter.begin(&image);
        if (ok) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            paintPicture(painter, plot, text);
            ok = painter.end() && image.save(&file, "PNG");
        }
    }
    if (!ok) {
        file.cancelWriting();
        return QStringLiteral("the picture could not be drawn");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

Printed printChart(QWidget* parent, QCustomPlot* plot, const PictureText& text)
{
    // At screen resolution the fonts keep their size against the chart,
    // which is laid out in screen pixels; the chart itself is vectors.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(text.header.isEmpty() ? QStringLiteral("TALVERION history") : text.header.front());
    const bool inches = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    printer.setPageSize(QPageSize(inches ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print the history"));
    // The preview draws on its own printer, and Print again on the real
    // one: the last drawing tells how the print went.
    bool lastDrawn = true;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter* target) { lastDrawn = paintPage(target, plot, text); });
    if (responder()) {
        if (!responder()(preview))
            return Printed::Cancelled;
        return paintPage(&printer, plot, text) ? Printed::Done : Printed::Failed;
    }
    preview.resize(parent->window()->size());
    if (preview.exec() != QDialog::Accepted)
        return Printed::Cancelled;
    return lastDrawn ? Printed::Done : Printed::Failed;
}

} // namespace history
