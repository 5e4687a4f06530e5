#include "report/day_pages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>

#include "report/calendar.h"

namespace report {

namespace {

const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr int kColumns = 11;
const char* const kHeader[kColumns] = {"Day",  "Readings", "Errors", "Met 95 %", "Channel", "Min",
                                       "Mean", "Max",      "P50",    "P90",      "P95"};

QString valueText(const std::optional<double>& v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("\u2013");
}

// The eleven cells of each of a day's three rows: CO2, temperature, humidity.
std::array<std::array<QString, kColumns>, 3> dayRows(const DayFigures& d, const QString& temperatureUnit)
{
    const struct {
        Channel channel;
        QString name;
        int decimals;
    } channels[] = {{kCo2, "CO2 ppm", 0}, {kTemperature, "Temp. " + temperatureUnit, 1}, {kHumidity, "RH %", 1}};
    std::array<std::array<QString, kColumns>, 3> rows;
    for (std::size_t k = 0; k < 3; ++k) {
        const ChannelStats& s = d.channel[channels[k].channel];
        const int dec = channels[k].decimals;
        rows[k] = {k == 0 ? QString(kWeekdays[weekdayOfDay(d.day)]) + ' ' + QString::fromStdString(dateText(d.day))
                          : QString(),
                   k == 0 ? QString::number(d.readings) : QString(), k == 0 ? QString::number(d.errors) : QString(),
                   k == 0 ? (d.met95 ? QString(categoryName(*d.met95)) : QStringLiteral("\u2013")) : QString(),
                   channels[k].name, valueText(s.min, dec), valueText(s.mean, dec + 1), valueText(s.max, dec),
                   // Percentiles interpolate: one decimal more than a reading.
                   valueText(s.p50, dec + 1), valueText(s.p90, dec + 1), valueText(s.p95, dec + 1)};
    }
    return rows;
}

struct Table {
    QFont font, bold;
    double rowHeight = 0, cellPad = 0, ascent = 0;
    std::array<double, kColumns> left{};
    double width = 0;
};

Table tableFor(const PageFrame& frame)
{
    Table t;
    t.font = QFont("DejaVu Sans");
    t.font.setPixelSize(static_cast<int>(8.5 * frame.pointPx));
    t.bold = t.font;
    t.bold.setBold(true);
    const QFontMetricsF fm(t.bold);
    t.cellPad = 4 * frame.pointPx;
    t.rowHeight = fm.height() + 2 * frame.pointPx;
    t.ascent = fm.ascent() + frame.pointPx;
    // Each column as wide as its widest text can be.
    const char* const widest[kColumns] = {"Wed 2024-12-31", "Readings", "Errors",  "IV",      "Temp. \u00b0F", "00000",
                                          "00000.0",        "00000",    "00000.0", "00000.0", "00000.0"};
    double x = frame.body.left();
    for (int c = 0; c < kColumns; ++c) {
        t.left[static_cast<std::size_t>(c)] = x;
        x += std::max(fm.horizontalAdvance(kHeader[c]), fm.horizontalAdvance(widest[c])) + 2 * t.cellPad;
    }
    t.width = x - frame.body.left();
    return t;
}

void drawRow(QPainter& p, const Table& t, double y, const std::array<QString, kColumns>& cells)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (!cells[c].isEmpty())
            p.drawText(QPointF(t.left[c] + t.cellPad, y + t.ascent), cells[c]);
}

double drawHeader(QPainter& p, const Table& t, const PageFrame& frame, double y)
{
    p.fillRect(QRectF(frame.body.left(), y, t.width, t.rowHeight), QColor(0xe8, 0xe8, 0xe8));
    p.setFont(t.bold);
    std::array<QString, kColumns> cells;
    for (std::size_t c = 0; c < cells.size(); ++c)
        cells[c] = kHeader[c];
    drawRow(p, t, y, cells);
    p.setFont(t.font);
    return y + t.rowHeight;
}

} // namespace

void drawPageNumber(QPainter& p, const PageFrame& frame)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(static_cast<int>(8.5 * frame.pointPx));
    p.setFont(font);
    const QString text = QString::number(frame.number);
    const QFontMetricsF fm(font);
    // Right-aligned at the body's right edge, a little below the body.
    p.drawText(
        QPointF(frame.body.right() - fm.horizontalAdvance(text), frame.body.bottom() + fm.ascent() + 5 * frame.pointPx),
        text);
}

void drawDayPages(QPainter& p, QPagedPaintDevice& device, const Report& r, const std::vector<DayFigures>& days,
                  const QString& title, PageFrame& frame)
{
    device.newPage();
    const Table t = tableFor(frame);
    QFont titleFont("DejaVu Sans");
    titleFont.setPixelSize(static_cast<int>(11 * frame.pointPx));
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(Qt::black);
    double y = frame.body.top() + QFontMetricsF(titleFont).ascent();
    p.drawText(QPointF(frame.body.left(), y), title);
    y += QFontMetricsF(titleFont).descent() + 4 * frame.pointPx;
    if (days.empty()) {
        p.setFont(t.font);
        p.drawText(QPointF(frame.body.left(), y + t.ascent),
                   r.days.empty() ? "No reading in the occupied hours." : "Every day is good.");
    }
    y = days.empty() ? y : drawHeader(p, t, frame, y);
    const QString tUnit = r.unit == 'F' || r.unit == 'f' ? "\u00b0F" : "\u00b0C";
    const QPen rule(QColor(0xd0, 0xd0, 0xd0), 0.5 * frame.pointPx);
    for (const DayFigures& d : days) {
        // A day's rows stay together: a day that does not fit starts the
        // next page, under the header again.
        if (y + 3 * t.rowHeight > frame.body.bottom()) {
            drawPageNumber(p, frame);
            ++frame.number;
            device.newPage();
            y = drawHeader(p, t, frame, frame.body.top());
        }
        p.setPen(rule);
        p.drawLine(QPointF(frame.body.left(), y), QPointF(frame.body.left() + t.width, y));
        p.setPen(Qt::black);
        for (const auto& cells : dayRows(d, tUnit)) {
            drawRow(p, t, y, cells);
            y += t.rowHeight;
        }
    }
    drawPageNumber(p, frame);
    ++frame.number;
}

} // namespace report
