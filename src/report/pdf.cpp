#include "report/pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <cstdlib>

#include "report/calendar.h"
#include "report/day_pages.h"

namespace report {

namespace {

const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// The picture itself at 300 dpi, sharp when printed.
constexpr double kPrintScale = 300.0 / 96.0;

// "Mon 2024-01-29 08:00": the logger's wall-clock time.
QString wallText(std::int64_t clock, bool withWeekday = true)
{
    const std::int64_t day = clock / kSecondsPerDay;
    const auto second = static_cast<int>(clock % kSecondsPerDay);
    QString text =
        QString::fromStdString(dateText(day)) + QString::asprintf(" %02d:%02d", second / 3600, second / 60 % 60);
    return withWeekday ? QString(kWeekdays[weekdayOfDay(day)]) + ' ' + text : text;
}

QString offsetText(std::int64_t clock)
{
    const std::int64_t offset = utcOffsetOfWallClock(clock);
    const std::int64_t m = std::llabs(offset) / 60;
    return QString::asprintf("UTC%c%02lld:%02lld", offset < 0 ? '-' : '+', static_cast<long long>(m / 60),
                             static_cast<long long>(m % 60));
}

QString percentText(const Share& share)
{
    return share ? QString::number(*share * 100.0, 'f', 1) + " %" : QStringLiteral("&ndash;");
}

QString valueText(const std::optional<double>& v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("&ndash;");
}

QString hoursText(double hours) { return QString::number(hours, 'f', 1) + " h"; }

QString ppmText(double ppm) { return QString::fromStdString(numberText(ppm)) + " ppm"; }

QString row(std::initializer_list<QString> cells, bool header = false)
{
    QString out = "<tr>";
    for (const QString& c : cells)
        out += header ? "<th>" + c + "</th>" : "<td>" + c + "</td>";
    return out + "</tr>";
}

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

QString daysTable(const Report& r)
{
    const QString tUnit = r.unit == 'F' || r.unit == 'f' ? "&deg;F" : "&deg;C";
    const struct {
        Channel channel;
        QString name;
        int decimals;
    } channels[] = {{kCo2, "CO<sub>2</sub> ppm", 0}, {kTemperature, "Temp. " + tUnit, 1}, {kHumidity, "RH %", 1}};
    // Seven days to a table: each keeps its header in sight, and the text layout
    // takes far longer for one table of a year's rows than for many short
    // ones (a year: some 7 s in one table, 1 s in tables of seven days).
    constexpr std::size_t kDaysPerTable = 7;
    QString out;
    for (std::size_t i = 0; i < r.days.size(); ++i) {
        if (i % kDaysPerTable == 0) {
            out += i == 0 ? "<table class='grid days'><thead>" : "</tbody></table><table class='grid days'><thead>";
            out += row({"Day", "Readings", "Errors", "Channel", "Min", "Mean", "Max", "P50", "P90", "P95"}, true);
            out += "</thead><tbody>";
        }
        const DayFigures& d = r.days[i];
        bool first = true;
        for (const auto& c : channels) {
            const ChannelStats& s = d.channel[c.channel];
            const int dec = c.decimals;
            const QString day =
                first ? QString(kWeekdays[weekdayOfDay(d.day)]) + ' ' + QString::fromStdString(dateText(d.day)) : "";
            out += row({day, first ? QString::number(d.readings) : "", first ? QString::number(d.errors) : "", c.name,
                        valueText(s.min, dec), valueText(s.mean, dec + 1), valueText(s.max, dec), valueText(s.p50, dec),
                        valueText(s.p90, dec), valueText(s.p95, dec)});
            first = false;
        }
    }
    return r.days.empty() ? QString("<p>No reading in the occupied hours.</p>") : out + "</tbody></table>";
}

} // namespace

QString reportHtml(const Report& r, const QString& chartResource, bool onPaper)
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
                   "table.days td { padding: 1px 4px; }"
                   "</style></head><body>";
    html += "<h1>Ventilation report</h1>";
    html += "<p>Logger <b>" + QString::fromStdString(r.loggerId).toHtmlEscaped() + "</b>, one reading every " +
            QString::number(r.intervalS) + " s, from <b>" + wallText(r.from) + "</b> to <b>" + wallText(r.to) +
            "</b> (logger time, " + offsetText(r.from) +
            (utcOffsetOfWallClock(r.to) != utcOffsetOfWallClock(r.from) ? " / " + offsetText(r.to) : QString()) +
            ")</p>";
    html += "<p>" + QString::number(r.readings) + " readings, " + QString::number(r.occupiedReadings) +
            " of them in the occupied hours (" + hoursText(r.occupiedHours) +
            "); left out: " + QString::number(r.errors) + " error values, " + hoursText(r.gapHours) +
            " of occupied time without readings" +
            (r.duplicates ? ", " + QString::number(r.duplicates) + " repeated readings" : QString()) + ".</p>";
    html += "<h2>Settings</h2>" + settingsTable(r);
    html += "<h2>Time above the CO<sub>2</sub> limits (occupied hours)</h2>" + limitsTable(r);
    html += "<h2>Indoor-air classes (occupied hours)</h2>" + classesTables(r);
    // On paper the charts take a page of their own, after the figures.
    html += QString("<h2%1>CO<sub>2</sub> against the limits</h2>")
                .arg(onPaper ? " style='page-break-before: always'" : "");
    html += chartsHtml(chartResource);
    // On paper the daily figures follow on pages of their own
    // (drawDayPages).
    if (!onPaper)
        html += "<h2>Daily figures (occupied hours)</h2>" + daysTable(r);
    html += "<p class='note'>Shares are of the occupied time with valid readings; a reading stands for one sample "
            "interval from its time stamp; above a limit means strictly above; percentiles interpolate linearly "
            "between the closest ranks. Made by TALVERION.</p>";
    return html + "</body></html>";
}

namespace {

// A4 in the 96-per-inch pixels QTextDocument lays out in, and its 2 cm
// margins.
const QSizeF kPagePx(210.0 / 25.4 * 96.0, 297.0 / 25.4 * 96.0);
constexpr double kMarginPx = 2.0 / 2.54 * 96.0;

// The document's pages, laid out once at screen resolution and drawn scaled
// to the writer's: QTextDocument::print would lay the whole document out a
// second time at 300 dpi.
void printDocument(QPainter& p, QPagedPaintDevice& device, QTextDocument& doc, PageFrame& frame, double scale)
{
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(kMarginPx);
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(kPagePx);
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        p.save();
        p.scale(scale, scale);
        p.translate(0, -i * kPagePx.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * kPagePx.height(), kPagePx.width(), kPagePx.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        p.setClipRect(context.clip);
        doc.documentLayout()->draw(&p, context);
        p.restore();
        drawPageNumber(p, frame);
        ++frame.number;
    }
}

} // namespace

std::string writeReportPdf(const Report& r, const std::string& path)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    {
        QPdfWriter writer(&file);
        // No margins of the writer's own: the pages keep 2 cm on every side
        // and the page number in the bottom one.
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
        addChartPictures(doc, r, chartName, kPrintScale);
        doc.setHtml(reportHtml(r, chartName, true));

        QPainter p(&writer);
        const double margin = kMarginPx * kPrintScale;
        PageFrame frame;
        frame.body = QRectF(margin, margin, writer.width() - 2 * margin, writer.height() - 2 * margin);
        frame.pointPx = writer.resolution() / 72.0;
        printDocument(p, writer, doc, frame, kPrintScale);
        drawDayPages(p, writer, r, r.days, frame);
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
