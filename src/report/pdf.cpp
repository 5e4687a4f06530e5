#include "report/pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "report/calendar.h"
#include "report/first_page.h"
#include "report/tables.h"

namespace report {

namespace {

const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// The chart's place on the page, in the 96-per-inch pixels the text layout
// measures images in: the text width of A4 (170 mm between the 2 cm margins
// QTextDocument keeps when it lays out the pages), 80 mm high.
constexpr int kChartWidthPx = 640;
constexpr int kChartHeightPx = 300;
// The picture itself at 300 dpi, sharp when printed.
constexpr double kPrintScale = 300.0 / 96.0;

QString settingsTable(const Report& r)
{
    const ReportSettings& s = r.settings;
    const QString unit = r.unit == 'F' || r.unit == 'f' ? "&deg;F" : "&deg;C";
    QString limits;
    for (const double l : s.limitsPpm)
        limits += (limits.isEmpty() ? "" : ", ") + ppmText(l);
    QString out = "<table class='plain'>";
    out += row({"Occupied hours", s.occupied.isAllHours() ? QStringLiteral("all hours")
                                                          : QString::fromStdString(s.occupied.text()).toHtmlEscaped()});
    out += row({"CO<sub>2</sub> limits", limits});
    out += row({"Outdoor CO<sub>2</sub> (EN 16798-1)", ppmText(s.outdoorPpm)});
    out += row({"Comfort bands", QString::fromStdString(numberText(r.temperatureBand.low)) + " to " +
                                     QString::fromStdString(numberText(r.temperatureBand.high)) + ' ' + unit + ", " +
                                     QString::fromStdString(numberText(s.humidityPct.low)) + " to " +
                                     QString::fromStdString(numberText(s.humidityPct.high)) + " %RH"});
    out += row({"Closed days",
                s.closed.empty() ? QStringLiteral("none") : QString::fromStdString(s.closed.text()).toHtmlEscaped()});
    out += row({"Profile", QString::fromStdString(profileText(s.profile) + ", " + ventilationText(s.ventilation) +
                                                  " ventilation")});
    return out + "</table>";
}

QString limitsTable(const Report& r)
{
    QString out = "<table class='grid'>";
    out += row({"CO<sub>2</sub> above", "Hours", "Share of occupied time", "Longest episode", "Hours"}, true);
    for (const LimitFigures& l : r.limits) {
        QString episode = "&ndash;";
        if (l.longest) {
            // The end without its date when the episode ends the day it began.
            const bool sameDay = (l.longest->end - 1) / kSecondsPerDay == l.longest->start / kSecondsPerDay;
            const QString end = wallText(l.longest->end, false);
            episode = wallText(l.longest->start) + " &ndash; " + (sameDay ? end.mid(11) : end);
        }
        out += row({ppmText(l.ppm), hoursText(l.hours), percentText(l.share), episode,
                    l.longest ? hoursText(l.longest->hours) : QStringLiteral("&ndash;")});
    }
    return out + "</table>";
}

QString classesTables(const Report& r)
{
    const CategoryFigures& en = r.en16798;
    QString out = "<table class='grid'>";
    out += row({"EN 16798-1 category", "I", "II", "III", "IV", "Met for 95 % of the time"}, true);
    out += row({"Share of occupied time", percentText(en.share[0]), percentText(en.share[1]), percentText(en.share[2]),
                percentText(en.share[3]),
                en.met95 ? QString("<b>") + categoryName(*en.met95) + "</b>" : QStringLiteral("&ndash;")});
    out += row({"Days that meet it for 95 %", percentText(en.daysMeeting[0]), percentText(en.daysMeeting[1]),
                percentText(en.daysMeeting[2]), percentText(en.daysMeeting[3]), ""});
    out += "</table><p class='note'>Category by CO<sub>2</sub> above outdoor: I at most 550 ppm, II at most 800 ppm, "
           "III at most 1350 ppm, IV above.</p>";
    out += "<table class='grid'>";
    out += row({"UBA band", "below 1000 ppm", "1000 to 2000 ppm", "above 2000 ppm"}, true);
    out += row({"Share of occupied time", percentText(r.uba.below1000), percentText(r.uba.from1000to2000),
                percentText(r.uba.above2000)});
    out += "</table>";
    out += "<table class='grid'>";
    out += row({"Comfort", "Temperature in its band", "Humidity in its band"}, true);
    out += row({"Share of occupied time", percentText(r.comfortTemperature), percentText(r.comfortHumidity)});
    return out + "</table>";
}

// Tick steps of the time axis, in days, and the one that gives at most
// about ten labels.
int dayStep(std::int64_t seconds)
{
    const double days = static_cast<double>(seconds) / kSecondsPerDay;
    for (const int step : {1, 2, 7, 14, 28, 56, 91})
        if (days / step <= 10)
            return step;
    return 182;
}

double niceCeil(double v)
{
    for (const double step : {200.0, 500.0, 1000.0})
        if (v <= step * 10)
            return std::ceil(v / step) * step;
    return std::ceil(v / 2000.0) * 2000.0;
}

} // namespace

QImage co2Chart(const Report& r, QSize size, double fontScale)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(8, static_cast<int>(std::lround(11 * fontScale))));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double pad = 6 * fontScale;
    const QRectF plot(fm.horizontalAdvance("00000") + 2 * pad, pad + fm.height(),
                      size.width() - fm.horizontalAdvance("00000") - fm.horizontalAdvance("2000 ppm") - 5 * pad,
                      size.height() - 2 * fm.height() - 3 * pad);

    double top = r.settings.limitsPpm.empty() ? 1000 : r.settings.limitsPpm.back();
    for (const float v : r.trace.high)
        if (!std::isnan(v))
            top = std::max(top, static_cast<double>(v));
    top = niceCeil(top * 1.05);
    const double span = static_cast<double>(std::max<std::int64_t>(1, r.to - r.from));
    const auto xOf = [&](double clock) {
        return plot.left() + (clock - static_cast<double>(r.from)) / span * plot.width();
    };
    const auto yOf = [&](double ppm) { return plot.bottom() - ppm / top * plot.height(); };

    // The occupied hours, shaded.
    const QColor shade(222, 235, 247);
    if (!r.settings.occupied.isAllHours())
        for (std::int64_t day = r.from / kSecondsPerDay; day * kSecondsPerDay < r.to; ++day)
            for (const auto& [a, b] : r.settings.occupied.spans(weekdayOfDay(day))) {
                const double x0 = xOf(static_cast<double>(std::max(r.from, day * kSecondsPerDay + a)));
                const double x1 = xOf(static_cast<double>(std::min(r.to, day * kSecondsPerDay + b)));
                if (x1 > x0)
                    p.fillRect(QRectF(x0, plot.top(), std::max(x1 - x0, 1.0), plot.height()), shade);
            }

    // Grid and axes.
    const double yStep = top <= 2000 ? 200 : (top <= 5000 ? 500 : 1000);
    p.setPen(QPen(QColor(200, 200, 200), 1 * fontScale));
    for (double v = 0; v <= top + 0.5; v += yStep) {
        p.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, yOf(v) - fm.height() / 2, plot.left() - pad, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 0));
        p.setPen(QPen(QColor(200, 200, 200), 1 * fontScale));
    }
    const int step = dayStep(r.to - r.from);
    const std::int64_t firstDay = (r.from + kSecondsPerDay - 1) / kSecondsPerDay;
    for (std::int64_t day = firstDay; day * kSecondsPerDay <= r.to; day += step) {
        const double x = xOf(static_cast<double>(day * kSecondsPerDay));
        p.setPen(QPen(QColor(170, 170, 170), 1 * fontScale));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        const QString label =
            step == 1 ? QString(kWeekdays[weekdayOfDay(day)]) + ' ' + QString::fromStdString(dateText(day)).mid(5)
                      : QString::fromStdString(dateText(day));
        const double w = fm.horizontalAdvance(label);
        if (x + w / 2 <= size.width() && x - w / 2 >= 0)
            p.drawText(QPointF(x - w / 2, plot.bottom() + pad + fm.ascent()), label);
    }

    // The CO2: per column the lowest to the highest reading, joined where
    // columns follow each other.
    QPainterPath path;
    bool drawing = false;
    const double colWidth = static_cast<double>(r.trace.columnSeconds);
    for (std::size_t c = 0; c < r.trace.low.size(); ++c) {
        if (std::isnan(r.trace.low[c])) {
            drawing = false;
            continue;
        }
        const double x = xOf(static_cast<double>(r.trace.from) + (static_cast<double>(c) + 0.5) * colWidth);
        const QPointF lo(x, yOf(r.trace.low[c]));
        const QPointF hi(x, yOf(r.trace.high[c]));
        if (drawing)
            path.lineTo(lo);
        else
            path.moveTo(lo);
        path.lineTo(hi);
        drawing = true;
    }
    p.setPen(QPen(QColor(20, 60, 140), 1.4 * fontScale));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    // The limits, each with its own dash so that they tell apart in grey.
    const QColor limitColours[] = {QColor(230, 140, 0), QColor(210, 50, 30), QColor(130, 0, 40)};
    const Qt::PenStyle dashes[] = {Qt::DashLine, Qt::DashDotLine, Qt::DotLine};
    for (std::size_t k = 0; k < r.settings.limitsPpm.size(); ++k) {
        const double y = yOf(r.settings.limitsPpm[k]);
        if (y < plot.top())
            continue;
        p.setPen(QPen(limitColours[std::min<std::size_t>(k, 2)], 1.6 * fontScale, dashes[k % 3]));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.drawText(QPointF(plot.right() + pad, y + fm.ascent() / 2 - 1), ppmText(r.settings.limitsPpm[k]));
    }

    p.setPen(QPen(Qt::black, 1 * fontScale));
    p.drawRect(plot);
    p.drawText(QPointF(plot.left(), pad + fm.ascent()), "CO2 (ppm)");
    if (!r.settings.occupied.isAllHours()) {
        const QString legend = "occupied hours";
        const double w = fm.horizontalAdvance(legend);
        const QRectF swatch(plot.right() - w - fm.height() - pad, pad, fm.height(), fm.height() * 0.8);
        p.fillRect(swatch, shade);
        p.drawRect(swatch);
        p.drawText(QPointF(plot.right() - w, pad + fm.ascent()), legend);
    }
    p.end();
    return image;
}

QString reportHtml(const Report& r, const QString& chartResource, bool dailyOnNewPage)
{
    QString html = "<html><head><style>"
                   "h1 { font-size: 16pt; margin-bottom: 2px; }"
                   "h2 { font-size: 11pt; margin-top: 10px; margin-bottom: 3px; }"
                   "p { margin-top: 2px; margin-bottom: 2px; }"
                   "p.note { font-size: 7.5pt; color: #444; }"
                   "table.grid { border-collapse: collapse; margin-top: 2px; margin-bottom: 4px; }"
                   "table.grid th { background-color: #e8e8e8; font-weight: bold; padding: 2px 5px; }"
                   "table.grid td { padding: 2px 5px; }"
                   "table.plain td { padding: 1px 8px 1px 0px; }"
                   "table.days td { padding: 1px 4px; white-space: nowrap; }"
                   "table.days th { white-space: nowrap; }"
                   "</style></head><body>";
    html += firstPageHtml(r, QDate::currentDate().toString(Qt::ISODate));
    html += "<p>" + QString::number(r.readings) + " readings, " + QString::number(r.occupiedReadings) +
            " of them in the occupied hours (" + hoursText(r.occupiedHours) +
            "); left out: " + QString::number(r.errors) + " error values" +
            (r.duplicates ? ", " + QString::number(r.duplicates) + " repeated readings" : QString()) + ".</p>";
    html += "<h2>Time above the CO<sub>2</sub> limits (occupied hours)</h2>" + limitsTable(r);
    html += "<h2>Indoor-air classes (occupied hours)</h2>" + classesTables(r);
    html += termsHtml(r);
    // The chart and the settings begin the second page, so that the first
    // is the one a reader needs: the verdict, the figures and their terms.
    const QString newPage = dailyOnNewPage ? " style='page-break-before: always'" : "";
    html += "<h2" + newPage + ">CO<sub>2</sub> against the limits</h2>";
    html += QString("<p><img src='%1' width='%2' height='%3'></p>")
                .arg(chartResource)
                .arg(kChartWidthPx)
                .arg(kChartHeightPx);
    html += "<h2>Settings</h2>" + settingsTable(r);
    html += schoolTable(r) + weeksTable(r) + daysTable(r);
    html += "<p class='note'>Shares are of the occupied time with valid readings; a reading stands for its download's "
            "sample interval from its time stamp; above a limit means strictly above; percentiles interpolate linearly "
            "between the closest ranks. Made by TALVERION.</p>";
    return html + "</body></html>";
}

std::string writeReportPdf(const Report& r, const std::string& path)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    {
        QPdfWriter writer(&file);
        // No margins of the writer's own: QTextDocument lays the pages out
        // with 2 cm on every side and puts the page number in the bottom one.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle("Ventilation report " + QString::fromStdString(r.loggerId));
        writer.setCreator("TALVERION");

        QTextDocument doc;
        QFont font("DejaVu Sans");
        font.setPointSizeF(8.5);
        doc.setDefaultFont(font);
        const QString chartName = "talverion-report://co2-chart";
        doc.addResource(QTextDocument::ImageResource, QUrl(chartName),
                        co2Chart(r,
                                 QSize(static_cast<int>(kChartWidthPx * kPrintScale),
                                       static_cast<int>(kChartHeightPx * kPrintScale)),
                                 kPrintScale));
        doc.setHtml(reportHtml(r, chartName, true));
        doc.print(&writer);
    }
    if (file.error() != QFileDevice::NoError) {
        std::string why = file.errorString().toStdString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}

} // namespace report
