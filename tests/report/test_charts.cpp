// The report's charts: every recording drawn, from a reading alone to more
// readings than the chart has columns, broken where the readings stop; time
// labels at any span that keep apart; limit labels that keep apart; and the
// PDF's pages of charts and days as its text reads.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "report/charts.h"
#include "report/figures.h"
#include "report/pdf.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

// The traces' colours, told from the shading, the grid and the limit lines
// behind them even where antialiasing blends their edges.
bool co2Ink(QRgb p) { return qBlue(p) - qRed(p) > 60 && qRed(p) < 150; }
bool temperatureInk(QRgb p) { return qRed(p) - qBlue(p) > 80 && qRed(p) - qGreen(p) > 60; }

// `count` readings `interval` s apart from Monday 29 January 2024 08:00 with
// the readings from `gapFrom` to `gapTo` (indices) left out.
ReportInput recording(int count, int interval, int gapFrom = -1, int gapTo = -1)
{
    ReportInput in;
    in.loggerId = "TLV4150";
    in.intervalS = interval;
    const std::uint32_t start = clockAt(2024, 1, 29, 8);
    for (int i = 0; i < count; ++i)
        if (i < gapFrom || i >= gapTo)
            in.readings.push_back(co2At(start + static_cast<std::uint32_t>(i * interval),
                                        wire(600 + 500 * std::sin(i / 10.0)), wire(21 + std::sin(i / 7.0))));
    return in;
}

Report reportOf(const ReportInput& in)
{
    auto rep = computeReport(in, ReportSettings{});
    EXPECT_TRUE(rep) << rep.error;
    return rep ? *rep.value : Report{};
}

// Per column of the picture: whether the trace's colour is in it.
std::vector<bool> traceColumns(const QImage& image, bool (*ink)(QRgb), int* pixels)
{
    std::vector<bool> columns(static_cast<std::size_t>(image.width()), false);
    *pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixel(x, y))) {
                columns[static_cast<std::size_t>(x)] = true;
                ++*pixels;
            }
    return columns;
}

// The widest run of columns without the trace between its first and last.
int widestHole(const std::vector<bool>& columns)
{
    const auto first = std::find(columns.begin(), columns.end(), true);
    const auto last = std::find(columns.rbegin(), columns.rend(), true).base();
    int widest = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        run = *it ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

std::string pdfText(const std::string& pdf, int page)
{
    QProcess p;
    p.start("pdftotext",
            {"-layout", "-f", QString::number(page), "-l", QString::number(page), QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.readAllStandardOutput().toStdString();
}

} // namespace

TEST(ReportCharts, EveryRecordingIsDrawnAcrossItsRange)
{
    const struct {
        const char* name;
        int count, interval;
        bool banded;
    } cases[] = {
        {"a reading alone", 1, 60, false},
        {"five readings", 5, 60, false},
        {"a school day at 5 minutes", 300, 300, false},
        {"more readings than columns", 5000, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Report r = reportOf(recording(c.count, c.interval));
        EXPECT_EQ(r.traces[kCo2].banded, c.banded);
        for (const auto& [image, colour] : {std::pair{co2Chart(r, QSize(640, 300)), &co2Ink},
                                            std::pair{climateChart(r, QSize(640, 300)), &temperatureInk}}) {
            int pixels = 0;
            const std::vector<bool> columns = traceColumns(image, colour, &pixels);
            const auto drawn = std::count(columns.begin(), columns.end(), true);
            if (c.count == 1) {
                // A dot in the middle of the range.
                EXPECT_GE(pixels, 9);
                EXPECT_LE(drawn, 8);
                const auto at = std::find(columns.begin(), columns.end(), true) - columns.begin();
                EXPECT_NEAR(static_cast<double>(at), 640 * 0.45, 640 * 0.1);
            } else {
                // A line across the plot, with no hole in it.
                EXPECT_GE(drawn, 640 * 6 / 10);
                EXPECT_LE(widestHole(columns), 2);
            }
        }
    }
}

TEST(ReportCharts, ALineBreaksWhereTheReadingsStop)
{
    // A third of the range without readings: drawn as readings, and as
    // columns of time.
    for (const int count : {300, 6000}) {
        SCOPED_TRACE(count);
        const Report r = reportOf(recording(count, 60, count / 3, 2 * count / 3));
        int pixels = 0;
        const std::vector<bool> columns = traceColumns(co2Chart(r, QSize(640, 300)), co2Ink, &pixels);
        EXPECT_GE(widestHole(columns), 130);
        EXPECT_LE(widestHole(columns), 200);
    }
}

TEST(ReportCharts, TimeLabelsAtAnySpanKeepApart)
{
    const struct {
        const char* name;
        int count, interval;
        const char* firstLabel;
    } cases[] = {
        {"a reading alone", 1, 60, "08:00:00"}, {"a school day", 100, 300, "08:00"},      {"an hour", 60, 60, "08:00"},
        {"a week", 7 * 144, 600, "Tue 01-30"},  {"a year", 365 * 24, 3600, "2024-02-05"},
    };
    for (const auto& c : cases)
        for (const double scale : {1.0, 300.0 / 96.0}) {
            SCOPED_TRACE(std::string(c.name) + (scale > 1 ? " at 300 dpi" : ""));
            const Report r = reportOf(recording(c.count, c.interval));
            const QSize size(static_cast<int>(640 * scale), static_cast<int>(300 * scale));
            const std::vector<TimeLabel> labels = timeLabels(r, size, scale);
            ASSERT_GE(labels.size(), c.count == 1 ? 1u : 3u);
            EXPECT_EQ(labels.front().text.toStdString(), c.firstLabel);
            for (std::size_t i = 0; i < labels.size(); ++i) {
                EXPECT_GE(labels[i].left, 0);
                EXPECT_LE(labels[i].right, size.width());
                if (i > 0) {
                    EXPECT_GT(labels[i].left, labels[i - 1].right) << labels[i].text.toStdString();
                }
            }
        }
}

TEST(ReportCharts, LimitLabelsKeepApart)
{
    const struct {
        const char* name;
        std::vector<double> ys;
    } cases[] = {
        {"apart already", {250, 150, 50}},
        {"one reading stretched the axis", {290, 288, 285}},
        {"at the top", {12, 4, 2}},
        {"out of order", {100, 150, 104}},
    };
    const double height = 14;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> out = spreadLabels(c.ys, height, 0, 292);
        ASSERT_EQ(out.size(), c.ys.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_GE(out[i], 0);
            EXPECT_LE(out[i], 292);
            if (std::abs(c.ys[i] - out[i]) < 1e-9)
                continue;
            EXPECT_LE(std::abs(c.ys[i] - out[i]), 2 * height) << "moved no further than it must";
        }
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t j = 0; j < out.size(); ++j)
                if (c.ys[i] > c.ys[j]) {
                    EXPECT_GE(out[i] - out[j], height - 1e-9) << i << " over " << j;
                }
    }
}

TEST(ReportPdf, ChartsOnTheirPageAndEveryDayWholeOnOne)
{
    // Eight weeks of ten-minute readings, every day listed: the daily
    // figures take more than one page, and no day's rows are split over two.
    Report r = reportOf(recording(8 * 7 * 144, 600));
    r.settings.allDays = true;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("report.pdf").toStdString();
    ASSERT_EQ(writeReportPdf(r, path), "");
    EXPECT_NE(pdfText(path, 1).find("Ventilation report"), std::string::npos);
    EXPECT_NE(pdfText(path, 2).find("against the limits"), std::string::npos);
    // The days begin on a page of their own, after the charts and tables.
    int firstDays = 3;
    while (firstDays < 20 && pdfText(path, firstDays).find("Daily") == std::string::npos)
        ++firstDays;
    ASSERT_LT(firstDays, 20);
    std::size_t days = 0;
    int page = firstDays;
    for (std::string text; !(text = pdfText(path, page)).empty() && page < 20; ++page) {
        SCOPED_TRACE(page);
        const auto count = [&](const std::string& what) {
            std::size_t n = 0;
            for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_NE(text.find("Readings"), std::string::npos) << "a header on every page";
        EXPECT_EQ(count("CO2 ppm"), count("RH %"));
        EXPECT_EQ(count("CO2 ppm"), count("Temp. "));
        days += count("CO2 ppm");
    }
    EXPECT_GT(page, firstDays + 1) << "more than one page of days";
    EXPECT_EQ(days, r.days.size());
    // The first day's row as the figures have it.
    const std::string first = pdfText(path, firstDays);
    const ChannelStats& co2 = r.days.front().channel[kCo2];
    EXPECT_NE(first.find("Mon 2024-01-29"), std::string::npos);
    EXPECT_NE(first.find(QString::number(*co2.mean, 'f', 1).toStdString()), std::string::npos);
    EXPECT_NE(first.find(QString::number(*co2.p95, 'f', 1).toStdString()), std::string::npos);
}
