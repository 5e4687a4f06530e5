// Figures worked out by hand for what a history and a period bring: readings
// of downloads at other intervals, the period asked for against the readings'
// own, closed days, the daily figures' precision, the school guidance and the
// verdict.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "report/figures.h"
#include "report/school.h"
#include "report/verdict.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

// Monday 29 January 2024.
const std::uint32_t kMonday = clockAt(2024, 1, 29);

// Readings every `interval` seconds over [from, to), each marked with it.
void addDownload(ReportInput& in, std::uint32_t from, std::uint32_t to, std::uint32_t interval, double co2)
{
    for (std::uint32_t t = from; t < to; t += interval) {
        Reading r = co2At(t, wire(co2));
        r.interval = interval;
        in.readings.push_back(r);
    }
}

Report reportOf(const ReportInput& in, const ReportSettings& settings = {})
{
    auto rep = computeReport(in, settings);
    EXPECT_TRUE(rep) << rep.error;
    return rep ? *rep.value : Report{};
}

} // namespace

// A 10-second download on Monday and a 60-second one on Tuesday: each
// reading stands for its own download's interval, so both days are whole and
// there is no gap between the readings of either.
TEST(ReportCoverage, EachReadingStandsForItsOwnDownloadsInterval)
{
    ReportInput in;
    in.intervalS = 10; // what most readings were taken at
    addDownload(in, kMonday + 8 * 3600, kMonday + 16 * 3600, 10, 1200);
    addDownload(in, kMonday + 86400 + 8 * 3600, kMonday + 86400 + 16 * 3600, 60, 1200);
    const Report r = reportOf(in);
    EXPECT_DOUBLE_EQ(r.occupiedHours, 16.0);
    EXPECT_DOUBLE_EQ(r.limits[0].hours, 16.0);
    EXPECT_DOUBLE_EQ(r.gapHours, 0.0);
    // The two days are one night apart: two episodes of eight hours.
    ASSERT_TRUE(r.limits[0].longest);
    EXPECT_DOUBLE_EQ(r.limits[0].longest->hours, 8.0);
    EXPECT_EQ(r.intervalS, 10);
    EXPECT_EQ(r.intervals, (std::vector<int>{10, 60}));
    ASSERT_EQ(r.days.size(), 2u);
    EXPECT_EQ(r.days[1].occupiedSeconds, 8 * 3600);

    // Two downloads of the same hour at other intervals count the hour once:
    // a reading stands for its time up to the next reading (the last, at
    // 09:59:55, for its ten seconds).
    ReportInput both;
    addDownload(both, kMonday + 9 * 3600, kMonday + 10 * 3600, 60, 900);
    addDownload(both, kMonday + 9 * 3600 + 5, kMonday + 10 * 3600, 10, 900);
    EXPECT_DOUBLE_EQ(reportOf(both).occupiedHours, 3605.0 / 3600);
}

// The period asked for is Monday to Friday; readings only on Wednesday,
// Thursday closed. Occupied time: four days of eight hours; the readings
// cover one; the rest is before the first and after the last.
TEST(ReportCoverage, ThePeriodAskedForAndItsClosedDays)
{
    ReportInput in;
    in.from = kMonday;
    in.to = kMonday + 5 * 86400;
    addDownload(in, kMonday + 2 * 86400 + 8 * 3600, kMonday + 2 * 86400 + 12 * 3600, 60, 800);
    // A cut of an hour: a gap, judged by the reading's own interval.
    addDownload(in, kMonday + 2 * 86400 + 13 * 3600, kMonday + 2 * 86400 + 16 * 3600, 60, 800);
    addDownload(in, kMonday + 3 * 86400 + 8 * 3600, kMonday + 3 * 86400 + 16 * 3600, 60, 1500);
    ReportSettings settings;
    settings.closed = *ClosedDays::parse("2024-02-01").value;
    const Report r = reportOf(in, settings);
    const Coverage& c = r.coverage;
    EXPECT_DOUBLE_EQ(c.occupiedHours, 32.0);
    EXPECT_DOUBLE_EQ(c.beforeFirstHours, 16.0);
    EXPECT_DOUBLE_EQ(c.gapHours, 1.0);
    EXPECT_DOUBLE_EQ(c.afterLastHours, 8.0);
    EXPECT_DOUBLE_EQ(c.withoutReadingsHours, 25.0);
    EXPECT_DOUBLE_EQ(c.withReadingsHours, 7.0);
    EXPECT_DOUBLE_EQ(c.closedHours, 8.0);
    EXPECT_EQ(c.closedDays, (std::vector<std::int64_t>{kMonday / 86400 + 3}));
    // Thursday's readings are not occupied time: not above 1000, not a day.
    EXPECT_DOUBLE_EQ(r.occupiedHours, 7.0);
    EXPECT_DOUBLE_EQ(r.limits[0].hours, 0.0);
    EXPECT_EQ(r.days.size(), 1u);
}

// Three readings of 53.3 %RH have the mean 53.3, not a hair below their
// minimum; the mean and percentiles are at one decimal more than the
// readings. A value no logger sends counts as an error, never as a valid
// reading without figures.
TEST(ReportCoverage, DailyFiguresKeepMinMeanMaxInOrder)
{
    ReportInput in;
    for (int i = 0; i < 3; ++i)
        in.readings.push_back(co2At(kMonday + 9 * 3600 + 60 * i, wire(700), wire(21.7), 53.3));
    in.readings.push_back(co2At(kMonday + 9 * 3600 + 180, -std::numeric_limits<double>::infinity(), -1e308,
                                std::numeric_limits<double>::quiet_NaN()));
    const Report r = reportOf(in);
    ASSERT_EQ(r.days.size(), 1u);
    const ChannelStats& h = r.days[0].channel[kHumidity];
    EXPECT_EQ(h.valid, 3);
    EXPECT_EQ(*h.mean, 53.3);
    EXPECT_EQ(*h.min, 53.3);
    EXPECT_EQ(*h.p95, 53.3);
    EXPECT_EQ(r.days[0].channel[kCo2].valid, 3);
    EXPECT_EQ(*r.days[0].channel[kCo2].min, 700.0);
    EXPECT_EQ(r.errors, 3);
    EXPECT_EQ(r.invalid, 2);

    // Means of values that do not divide evenly: 21.7, 21.8 and 21.8 give
    // 21.77 (21.7666...), at two decimals, halves away from zero.
    ReportInput t;
    for (const double v : {21.7, 21.8, 21.8})
        t.readings.push_back(co2At(kMonday + 9 * 3600 + 60 * static_cast<std::uint32_t>(t.readings.size()), 700, v));
    EXPECT_EQ(*reportOf(t).days[0].channel[kTemperature].mean, 21.77);
}

// The school guidance per day, the share of days meeting each category and
// the verdict's three levels.
TEST(ReportCoverage, SchoolDaysAndTheVerdict)
{
    ReportSettings school;
    school.profile = ReportSettings::Profile::School;
    // Monday fresh; Tuesday 25 minutes above 2000 ppm (the rest fresh);
    // Wednesday stale all day (a mean of 1600 ppm).
    ReportInput in;
    addDownload(in, kMonday + 8 * 3600, kMonday + 16 * 3600, 60, 700);
    addDownload(in, kMonday + 86400 + 8 * 3600, kMonday + 86400 + 10 * 3600, 60, 700);
    addDownload(in, kMonday + 86400 + 10 * 3600, kMonday + 86400 + 10 * 3600 + 25 * 60, 60, 2100);
    addDownload(in, kMonday + 86400 + 10 * 3600 + 25 * 60, kMonday + 86400 + 16 * 3600, 60, 700);
    addDownload(in, kMonday + 2 * 86400 + 8 * 3600, kMonday + 2 * 86400 + 16 * 3600, 60, 1600);
    const Report r = reportOf(in, school);
    ASSERT_EQ(r.days.size(), 3u);
    EXPECT_EQ(r.days[1].longestPeakSeconds, 25 * 60);
    const SchoolFigures s = schoolFiguresOf(r);
    EXPECT_EQ(s.days, 3);
    EXPECT_EQ(s.meanMet, 2);
    EXPECT_EQ(s.peakMet, 2);
    EXPECT_EQ(s.bothMet, 1);
    // Category I on Monday, III on Wednesday (1600 - 400 is at most 1350).
    EXPECT_EQ(*r.days[0].met95, 0);
    EXPECT_EQ(*r.days[2].met95, 2);
    EXPECT_DOUBLE_EQ(*r.en16798.daysMeeting[0], 1.0 / 3);
    EXPECT_DOUBLE_EQ(*r.en16798.daysMeeting[3], 1.0);
    // Two of three days fail the guidance: poor.
    EXPECT_EQ(verdictOf(r).level, Verdict::Poor);

    struct Case {
        double co2;
        Verdict::Level level;
    };
    // 420 outdoor + 800 = 1220 is the bound of category II.
    for (const Case& c : {Case{1220, Verdict::Good}, Case{1221, Verdict::Attention}, Case{2001, Verdict::Poor}}) {
        ReportInput one;
        addDownload(one, kMonday + 8 * 3600, kMonday + 16 * 3600, 60, c.co2);
        ReportSettings general;
        general.outdoorPpm = 420;
        const Verdict v = verdictOf(reportOf(one, general));
        EXPECT_EQ(v.level, c.level) << c.co2 << ": " << v.reason;
        EXPECT_FALSE(v.meaning.empty());
        EXPECT_FALSE(v.advice.empty());
    }
}
