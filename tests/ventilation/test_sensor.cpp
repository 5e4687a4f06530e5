// The sensor's health: a drifting or low baseline is flagged and an honest
// one is not; two loggers side by side that disagree beyond the usual
// accuracy are flagged.
#include "room_sim.h"
#include "ventilation/sensor_health.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace ventilation;
using roomsim::clockOf;

namespace {

// An office over eight weeks: 10 adults on weekdays 08:00-17:00, 1.5 air
// changes an hour, so that every night the room returns to outdoor air.
Series eightWeeks(std::function<double(std::int64_t)> offset, unsigned seed)
{
    roomsim::Room r;
    r.achAt = [](std::int64_t) { return 1.5; };
    r.occupantsAt = [](std::int64_t t) {
        const std::int64_t minute = t % 86400 / 60;
        const int wd = static_cast<int>((t / 86400 + 5) % 7);
        return wd < 5 && minute >= 8 * 60 && minute < 17 * 60 ? 10 : 0;
    };
    roomsim::Logger l;
    l.start = clockOf(2026, 3, 2);
    l.intervalS = 300;
    l.count = 8 * 7 * 288;
    l.seed = seed;
    l.offsetAt = std::move(offset);
    return roomsim::simulate(r, l);
}

} // namespace

TEST(VentilationSensor, DriftingAndLowBaselinesAreFlaggedAnHonestOneIsNot)
{
    const std::int64_t start = clockOf(2026, 3, 2);
    const BaselineHealth honest = baselineHealth(eightWeeks([](std::int64_t) { return 0.0; }, 1), 420);
    // Eight weeks from Monday 00:00: its first six hours end the weekend
    // before, a week of its own.
    EXPECT_EQ(honest.weeks.size(), 9U);
    EXPECT_TRUE(honest.flag.empty()) << honest.reason;
    ASSERT_TRUE(honest.ppmPerMonth);
    EXPECT_LT(std::fabs(*honest.ppmPerMonth), 10);
    for (const WeeklyBaseline& w : honest.weeks)
        EXPECT_NEAR(w.ppm, 420, 10);

    // +150 ppm over the eight weeks.
    const auto drift = [start](std::int64_t t) { return 150.0 * static_cast<double>(t - start) / (56.0 * 86400); };
    const BaselineHealth drifted = baselineHealth(eightWeeks(drift, 2), 420);
    EXPECT_EQ(drifted.flag, kCalibrationFlag);
    EXPECT_NE(drifted.reason.find("rises"), std::string::npos) << drifted.reason;
    EXPECT_NEAR(*drifted.ppmPerMonth, 150.0 * 30 / 56, 10);

    // A sensor that reads 80 ppm low sees air cleaner than outdoor.
    const BaselineHealth low = baselineHealth(eightWeeks([](std::int64_t) { return -80.0; }, 3), 420);
    EXPECT_EQ(low.flag, kCalibrationFlag);
    EXPECT_NE(low.reason.find("below outdoor"), std::string::npos) << low.reason;

    // Two weeks are too few for a trend.
    Series two = eightWeeks([](std::int64_t) { return 0.0; }, 4);
    two.readings.resize(7 * 288);
    EXPECT_FALSE(baselineHealth(two, 420).ppmPerMonth);
}

TEST(VentilationSensor, TwoLoggersSideBySide)
{
    const Series a = eightWeeks([](std::int64_t) { return 0.0; }, 5);
    const Series b = eightWeeks([](std::int64_t) { return 0.0; }, 6);
    const SideBySide sound = sideBySide(a, b);
    EXPECT_EQ(sound.pairs, static_cast<int>(a.readings.size()));
    EXPECT_NEAR(sound.meanDifferencePpm, 0, 1);
    EXPECT_NEAR(sound.spreadPpm, 4 * std::sqrt(2.0), 1);
    EXPECT_FALSE(sound.flagged);

    const Series offset = eightWeeks([](std::int64_t) { return 120.0; }, 6);
    const SideBySide off = sideBySide(offset, a);
    EXPECT_NEAR(off.meanDifferencePpm, 120, 1);
    EXPECT_GT(off.allowedPpm, 50);
    EXPECT_LT(off.allowedPpm, 120);
    EXPECT_TRUE(off.flagged);

    // Only the overlap counts: the second logger placed a week later, its
    // readings half an interval off the first's.
    Series later = offset;
    later.readings.erase(later.readings.begin(), later.readings.begin() + 7 * 288);
    for (Reading& r : later.readings)
        r.t += 150;
    const SideBySide overlap = sideBySide(a, later);
    EXPECT_EQ(overlap.pairs, static_cast<int>(later.readings.size()));
    EXPECT_TRUE(overlap.flagged);
    EXPECT_EQ(sideBySide(a, Series{}).pairs, 0);
}
