// The report's figures on small sets worked out by hand: where a limit is
// crossed, gaps, error points, the edges of the occupied hours, the days, the
// categories and bands, and a change of clocks during the range.
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/figures.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

// Monday 29 January 2024.
const std::uint32_t kMonday = clockAt(2024, 1, 29);

struct LimitCase {
    const char* name;
    int intervalS;
    const char* occupied;
    std::vector<Reading> readings;
    double aboveHours;
    double share;
    std::uint32_t longestStart; // 0: no episode
    std::uint32_t longestEnd;
    double longestHours;
    long occupiedReadings;
    long errors;
    double gapHours;
};

std::vector<Reading> everyMinute(std::uint32_t start, std::initializer_list<double> co2)
{
    std::vector<Reading> rows;
    for (const double v : co2)
        rows.push_back(co2At(start + 60 * static_cast<std::uint32_t>(rows.size()), v));
    return rows;
}

std::vector<LimitCase> limitCases()
{
    const std::uint32_t t = kMonday + 10 * 3600;
    std::vector<LimitCase> cases;
    // 1000 ppm from the wire is kept as 1000.00001 and from a file as 1000:
    // neither is above 1000. The first of two equally long episodes is the
    // longest.
    cases.push_back({"limit met exactly is not above", 60, "all",
                     everyMinute(t, {wire(999), wire(1000), wire(1001), wire(1000), wire(1002), 1000.0}), 2 / 60.0,
                     2 / 6.0, t + 120, t + 180, 1 / 60.0, 6, 0, 0});
    // Three minutes above, then three minutes of no readings, then three
    // more: two episodes of three minutes, and the gap is no time at all.
    {
        std::vector<Reading> rows = everyMinute(t, {1200, 1200, 1200});
        for (const std::uint32_t at : {t + 300, t + 360, t + 420})
            rows.push_back(co2At(at, wire(1200)));
        cases.push_back(
            {"a gap ends an episode", 60, "all", rows, 6 / 60.0, 1.0, t, t + 180, 3 / 60.0, 6, 0, 120 / 3600.0});
    }
    // Ninety seconds between readings is one and a half intervals: no gap;
    // the reading still stands for one interval.
    {
        std::vector<Reading> rows;
        for (const std::uint32_t at : {t, t + 60, t + 150, t + 210})
            rows.push_back(co2At(at, wire(1100)));
        cases.push_back(
            {"one and a half intervals is no gap", 60, "all", rows, 4 / 60.0, 1.0, t, t + 270, 4 / 60.0, 4, 0, 0});
    }
    // A CO2 error point ends the episode and leaves the shares; the
    // temperature error point counts on its own.
    {
        std::vector<Reading> rows = everyMinute(t, {1500, 1500, err(3), 1500, 1500, 1500});
        rows[4].temperature = err(5);
        cases.push_back({"error points are left out and counted", 60, "all", rows, 5 / 60.0, 1.0, t + 180, t + 360,
                         3 / 60.0, 6, 2, 0});
    }
    // Ten-minute readings around 08:00 and 16:00 on a Monday and one on the
    // Saturday: 08:00 and 15:50 are in the occupied hours (15:50 with all of
    // its ten minutes), 07:50, 16:00 and Saturday are not. The occupied time
    // without readings: 08:10 to 15:50, and Tuesday to Friday.
    {
        std::vector<Reading> rows;
        for (const std::uint32_t at : {kMonday + 7 * 3600 + 50 * 60, kMonday + 8 * 3600, kMonday + 15 * 3600 + 50 * 60,
                                       kMonday + 16 * 3600, kMonday + 5 * 86400 + 10 * 3600})
            rows.push_back(co2At(at, wire(1200)));
        cases.push_back({"occupied hours from their start up to their end", 600, "Mon-Fri 08:00-16:00", rows,
                         2 * 600 / 3600.0, 1.0, kMonday + 8 * 3600, kMonday + 8 * 3600 + 600, 600 / 3600.0, 2, 0,
                         (7 * 60 + 40) / 60.0 + 4 * 8});
    }
    return cases;
}

} // namespace

TEST(ReportFigures, TimeAboveALimitEpisodesGapsAndErrors)
{
    for (const LimitCase& c : limitCases()) {
        SCOPED_TRACE(c.name);
        ReportInput in;
        in.intervalS = c.intervalS;
        in.readings = c.readings;
        ReportSettings settings;
        settings.limitsPpm = {1000};
        settings.occupied = *OccupiedHours::parse(c.occupied).value;
        const auto rep = computeReport(in, settings);
        ASSERT_TRUE(rep) << rep.error;
        const LimitFigures& l = rep.value->limits.at(0);
        EXPECT_DOUBLE_EQ(l.hours, c.aboveHours);
        ASSERT_TRUE(l.share);
        EXPECT_DOUBLE_EQ(*l.share, c.share);
        ASSERT_EQ(l.longest.has_value(), c.longestStart != 0);
        if (l.longest) {
            EXPECT_EQ(l.longest->start, c.longestStart);
            EXPECT_EQ(l.longest->end, c.longestEnd);
            EXPECT_DOUBLE_EQ(l.longest->hours, c.longestHours);
        }
        EXPECT_EQ(rep.value->occupiedReadings, c.occupiedReadings);
        EXPECT_EQ(rep.value->errors, c.errors);
        EXPECT_NEAR(rep.value->gapHours, c.gapHours, 1e-12);
    }
}

TEST(ReportFigures, PercentilesInterpolateBetweenTheClosestRanks)
{
    // numpy.percentile([1..10], [50, 90, 95]) = 5.5, 9.1, 9.55; one value is
    // every percentile of itself.
    std::vector<double> ten;
    for (int v = 1; v <= 10; ++v)
        ten.push_back(v);
    EXPECT_DOUBLE_EQ(percentile(ten, 50), 5.5);
    EXPECT_DOUBLE_EQ(percentile(ten, 90), 9.1);
    EXPECT_DOUBLE_EQ(percentile(ten, 95), 9.55);
    EXPECT_DOUBLE_EQ(percentile(ten, 100), 10);
    EXPECT_DOUBLE_EQ(percentile({7.5}, 95), 7.5);
    // On a rank exactly: the value itself, not a sum that is off by a bit.
    EXPECT_EQ(percentile({0.1, 0.2, 0.3}, 50), 0.2);
}

TEST(ReportFigures, DaysAreTheLoggersCalendarDaysOfOccupiedReadings)
{
    // Monday 15:58 to Tuesday 08:01, one reading a minute, occupied 08:00 to
    // 16:00: Monday keeps 15:58 and 15:59, Tuesday 08:00 and 08:01.
    ReportInput in;
    in.intervalS = 60;
    const double co2[] = {wire(800), wire(900), wire(1000), wire(1100)};
    const std::uint32_t at[] = {kMonday + 15 * 3600 + 58 * 60, kMonday + 15 * 3600 + 59 * 60,
                                kMonday + 86400 + 8 * 3600, kMonday + 86400 + 8 * 3600 + 60};
    for (int i = 0; i < 4; ++i)
        in.readings.push_back(co2At(at[i], co2[i], wire(20.0 + i), i == 3 ? err(7) : wire(40.0 + 2 * i)));
    in.readings.push_back(co2At(kMonday + 20 * 3600, wire(5000))); // evening: not counted
    const auto rep = computeReport(in, ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    const auto& days = rep.value->days;
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(dateText(days[0].day), "2024-01-29");
    EXPECT_EQ(dateText(days[1].day), "2024-01-30");
    EXPECT_EQ(days[0].readings, 2);
    EXPECT_EQ(days[1].readings, 2);
    EXPECT_EQ(days[1].errors, 1);
    const ChannelStats& c = days[0].channel[kCo2];
    EXPECT_EQ(*c.min, 800);
    EXPECT_EQ(*c.max, 900);
    EXPECT_DOUBLE_EQ(*c.mean, 850);
    EXPECT_DOUBLE_EQ(*c.p90, 890);
    EXPECT_DOUBLE_EQ(*days[1].channel[kTemperature].mean, 22.5);
    // Humidity on Tuesday: one valid reading of 44 %, one error point.
    EXPECT_EQ(days[1].channel[kHumidity].valid, 1);
    EXPECT_EQ(days[1].channel[kHumidity].errors, 1);
    EXPECT_DOUBLE_EQ(*days[1].channel[kHumidity].p95, 44.0);
    // Temperatures 20, 21, 22, 23 in a 20..26 band; humidity 40, 42, 44 in
    // 30..60.
    EXPECT_DOUBLE_EQ(*rep.value->comfortTemperature, 1.0);
    EXPECT_DOUBLE_EQ(*rep.value->comfortHumidity, 1.0);
}

TEST(ReportFigures, CategoriesBandsAndComfortAtTheirBounds)
{
    // Outdoor 400 ppm: 950 is 550 above (I), 951 and 1200 are II, 1201 and
    // 1750 are III, 1751 is IV; 999 / 1000 and 2000 / 2001 are the band edges.
    ReportInput in;
    in.intervalS = 60;
    const double co2[] = {950, 951, 1200, 1201, 1750, 1751, 999, 1000, 2000, 2001};
    std::uint32_t t = kMonday + 9 * 3600;
    for (const double v : co2) {
        in.readings.push_back(co2At(t, wire(v), wire(19.9), wire(60.1)));
        t += 60;
    }
    in.readings[0].temperature = wire(20.0);
    in.readings[1].temperature = wire(26.0);
    in.readings[2].humidity = wire(30.0);
    const auto rep = computeReport(in, ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    const auto& en = rep.value->en16798;
    // Per reading: 950 I; 951 II; 1200 II; 1201 III; 1750 III; 1751 IV;
    // 999 II; 1000 II; 2000 IV; 2001 IV. At or better than III: 70 %.
    EXPECT_DOUBLE_EQ(*en.share[0], 0.1);
    EXPECT_DOUBLE_EQ(*en.share[1], 0.4);
    EXPECT_DOUBLE_EQ(*en.share[2], 0.2);
    EXPECT_DOUBLE_EQ(*en.share[3], 0.3);
    EXPECT_EQ(*en.met95, 3);
    EXPECT_DOUBLE_EQ(*rep.value->uba.below1000, 0.3);      // 950, 951, 999
    EXPECT_DOUBLE_EQ(*rep.value->uba.from1000to2000, 0.6); // 1200 .. 1751, 1000, 2000
    EXPECT_DOUBLE_EQ(*rep.value->uba.above2000, 0.1);
    EXPECT_DOUBLE_EQ(*rep.value->comfortTemperature, 0.2);
    EXPECT_DOUBLE_EQ(*rep.value->comfortHumidity, 0.1);
}

TEST(ReportFigures, BestCategoryMetForNinetyFivePercent)
{
    // 19 readings in I and one in IV: I holds 95 % exactly and is met; with
    // one more in IV it holds less and II, III do no better, so IV.
    for (const int inFour : {1, 2}) {
        ReportInput in;
        in.intervalS = 60;
        for (int i = 0; i < 20; ++i)
            in.readings.push_back(co2At(kMonday + 9 * 3600 + 60 * i, wire(i < 20 - inFour ? 600 : 1900)));
        const auto rep = computeReport(in, ReportSettings{});
        ASSERT_TRUE(rep) << rep.error;
        EXPECT_EQ(*rep.value->en16798.met95, inFour == 1 ? 0 : 3);
    }
}

TEST(ReportFigures, FahrenheitSetUsesTheConvertedBand)
{
    ReportInput in;
    in.intervalS = 60;
    in.unit = 'F';
    // 20..26 degrees C is 68.0..78.8 degrees F.
    const double temps[] = {67.9, 68.0, 78.8, 78.9};
    for (int i = 0; i < 4; ++i)
        in.readings.push_back(co2At(kMonday + 9 * 3600 + 60 * i, wire(600), wire(temps[i])));
    const auto rep = computeReport(in, ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    EXPECT_DOUBLE_EQ(rep.value->temperatureBand.high, 78.8);
    EXPECT_DOUBLE_EQ(*rep.value->comfortTemperature, 0.5);
}

TEST(ReportFigures, OrderRangeAndDuplicates)
{
    // Readings out of order and one clock value twice (a set joined from two
    // downloads): sorted, the second copy dropped and counted; the range cuts
    // at its end, not including it.
    ReportInput in;
    in.intervalS = 60;
    const std::uint32_t t = kMonday + 9 * 3600;
    in.readings = {co2At(t + 120, wire(1300)), co2At(t, wire(1300)), co2At(t + 60, wire(1300)),
                   co2At(t + 60, wire(500)), co2At(t + 180, wire(1300))};
    in.to = t + 180;
    const auto rep = computeReport(in, ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    EXPECT_EQ(rep.value->duplicates, 1);
    EXPECT_EQ(rep.value->readings, 3);
    EXPECT_DOUBLE_EQ(rep.value->limits[0].hours, 3 / 60.0);
    EXPECT_EQ(rep.value->limits[0].longest->start, t);
    EXPECT_EQ(rep.value->to, t + 180);

    in.from = t + 1000;
    const auto none = computeReport(in, ReportSettings{});
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error, "no reading in the range");
}

TEST(ReportFigures, ChangeOfClocksKeepsTheLoggersTimeAndTellsTheOffset)
{
    // The logger counts on through the night the clocks go back (27 October
    // 2024 in Berlin): its hour from 02:00 to 03:00 occurs once in its data,
    // every reading stands for its interval, and the days are its own.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ReportInput in;
    in.intervalS = 3600;
    for (int h = 22; h <= 24 + 6; ++h)
        in.readings.push_back(co2At(clockAt(2024, 10, 26, h), wire(h >= 24 + 1 && h <= 24 + 3 ? 1500 : 700)));
    ReportSettings settings;
    settings.occupied = OccupiedHours::allHours();
    const auto rep = computeReport(in, settings);
    ASSERT_TRUE(rep) << rep.error;
    EXPECT_DOUBLE_EQ(rep.value->occupiedHours, 9.0);
    EXPECT_DOUBLE_EQ(rep.value->limits[0].hours, 3.0);
    ASSERT_EQ(rep.value->days.size(), 2u);
    EXPECT_EQ(rep.value->days[1].readings, 7);
    const Episode& e = *rep.value->limits[0].longest;
    EXPECT_EQ(isoText(e.start), "2024-10-27T01:00:00+02:00");
    // 02:00 occurs twice on the PC: the earlier, summer time.
    EXPECT_EQ(isoText(clockAt(2024, 10, 27, 2, 30)), "2024-10-27T02:30:00+02:00");
    EXPECT_EQ(isoText(e.end), "2024-10-27T04:00:00+01:00");
    EXPECT_EQ(isoText(rep.value->from), "2024-10-26T22:00:00+02:00");
    EXPECT_EQ(isoText(rep.value->to), "2024-10-27T07:00:00+01:00");
    // 02:30 on 31 March 2024 never happened in Berlin: the offset before.
    EXPECT_EQ(isoText(clockAt(2024, 3, 31, 2, 30)), "2024-03-31T02:30:00+01:00");
    EXPECT_EQ(isoText(clockAt(2024, 3, 31, 3, 0)), "2024-03-31T03:00:00+02:00");
}
