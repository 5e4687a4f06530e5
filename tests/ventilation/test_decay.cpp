// The air change rate from the CO2 decay, against rooms whose flow is known:
// the interval holds the truth and the estimate is within 10 %; stretches
// that break a rule are refused and say which.
#include "fixture.h"
#include "ventilation/decay_find.h"
#include "ventilation/student_t.h"

#include <gtest/gtest.h>

using namespace ventilation;

namespace {

struct TruthCase {
    double ach;
    int intervalS;
    int hours; // logged from 06:00
};

} // namespace

TEST(VentilationDecay, FoundDecayHoldsTheTruth)
{
    // Fast rooms decay in minutes and need one-minute readings; a slow one
    // decays over the night and is read every ten minutes. A 95 % interval
    // misses the truth in one room of twenty by its nature: over 40 loggers
    // (noise seeds) each estimate is within 10 % and the intervals hold the
    // truth in at least 85 % of them.
    const TruthCase cases[] = {{0.3, 600, 30}, {1, 300, 18}, {3, 120, 12}, {8, 60, 9}};
    constexpr unsigned kLoggers = 40;
    for (const TruthCase& c : cases) {
        unsigned holds = 0;
        for (unsigned seed = 1; seed <= kLoggers; ++seed) {
            SCOPED_TRACE(testing::Message() << c.ach << "/h every " << c.intervalS << " s, seed " << seed);
            const Series s =
                roomsim::simulate(ventfix::filledThenEmpty(c.ach), ventfix::loggerFor(c.intervalS, c.hours, seed));
            // No note, no occupied hours: the finder starts at the peak.
            const auto decays = findDecays(s, {}, RoomFacts{}, 420);
            ASSERT_EQ(decays.size(), 1U);
            const DecayFit& d = decays[0];
            ASSERT_TRUE(d.counts()) << d.refused;
            EXPECT_EQ(d.trigger, DecayTrigger::Peak);
            EXPECT_NEAR(static_cast<double>(d.start), static_cast<double>(ventfix::noon()), 2.0 * c.intervalS);
            EXPECT_NEAR(d.ach, c.ach, 0.1 * c.ach);
            EXPECT_LT(d.achLow, d.ach);
            EXPECT_GT(d.achHigh, d.ach);
            EXPECT_GE(d.r2, 0.95);
            EXPECT_GT(d.excessPpm, 1000);
            EXPECT_DOUBLE_EQ(d.outdoorPpm, 420);
            holds += d.achLow <= c.ach && c.ach <= d.achHigh ? 1 : 0;
        }
        EXPECT_GE(holds, kLoggers * 85 / 100) << c.ach << "/h";
    }
}

TEST(VentilationDecay, NoteStartsTheDecayAndEveryRuleRefusesWithItsReason)
{
    const Series fast = roomsim::simulate(ventfix::filledThenEmpty(8), ventfix::loggerFor(600, 12, 4));
    // Read every ten minutes, a room of 8 air changes an hour is down to
    // outdoor within three readings: listed from its note, and refused.
    Mark left{ventfix::noon() - 3600, ventfix::noon(), MarkKind::Occupants, 30, "class of 30", {}};
    auto decays = findDecays(fast, {left}, RoomFacts{}, 420);
    ASSERT_EQ(decays.size(), 1U);
    EXPECT_EQ(decays[0].trigger, DecayTrigger::Note);
    EXPECT_EQ(decays[0].refused, kRefusedReadings);

    const Series slow = roomsim::simulate(ventfix::filledThenEmpty(1), ventfix::loggerFor(60, 14, 5));
    // A note that ends hours before the fall names no decay: the fall is
    // the peak's.
    const Mark early{ventfix::noon() - 6 * 3600, ventfix::noon() - 5 * 3600, MarkKind::Occupants, 2, "", {}};
    decays = findDecays(slow, {early}, RoomFacts{}, 420);
    ASSERT_EQ(decays.size(), 1U);
    EXPECT_EQ(decays[0].trigger, DecayTrigger::Peak);
    // The tail of the decay, where it starts 150 ppm above outdoor.
    DecayFit low = fitSelection(slow, ventfix::noon() + 138 * 60, ventfix::noon() + 5 * 3600, 420);
    ASSERT_GT(low.readings, 10);
    EXPECT_LT(low.excessPpm, 200);
    EXPECT_EQ(low.refused, kRefusedExcess);
    // A stretch over the filling: the CO2 rises.
    EXPECT_EQ(fitSelection(slow, ventfix::noon() - 3 * 3600, ventfix::noon() - 2 * 3600, 420).refused,
              kRefusedNotFalling);
    // Over the peak: rising, then falling: no straight line.
    EXPECT_EQ(fitSelection(slow, ventfix::noon() - 3600, ventfix::noon() + 3600, 420).refused, kRefusedR2);
    // The note's end falls on an error point: the decay starts at the next
    // measurement.
    Series failed = slow;
    const auto atNoon = static_cast<std::size_t>((ventfix::noon() - failed.readings.front().t) / 60);
    failed.readings[atNoon].co2 = 10005;
    decays = findDecays(failed, {Mark{ventfix::noon() - 3600, ventfix::noon(), MarkKind::Occupants, 30, "", {}}},
                        RoomFacts{}, 420);
    ASSERT_EQ(decays.size(), 1U);
    EXPECT_EQ(decays[0].trigger, DecayTrigger::Note);
    EXPECT_TRUE(decays[0].counts()) << decays[0].refused;
    EXPECT_EQ(decays[0].start, ventfix::noon() + 60);
    // The decay itself counts, chosen from the error point on too.
    const DecayFit good = fitSelection(slow, ventfix::noon(), ventfix::noon() + 2 * 3600, 420);
    EXPECT_TRUE(good.counts()) << good.refused;
    EXPECT_NEAR(good.ach, 1, 0.1);
    EXPECT_EQ(good.trigger, DecayTrigger::Selection);
    const DecayFit fromError = fitSelection(failed, ventfix::noon(), ventfix::noon() + 2 * 3600, 420);
    EXPECT_TRUE(fromError.counts()) << fromError.refused;
    EXPECT_GT(fromError.excessPpm, 1000);
    EXPECT_EQ(fromError.readings, good.readings - 1);
    // Nothing selected.
    EXPECT_EQ(fitSelection(slow, 0, 100, 420).refused, kRefusedReadings);
}

TEST(VentilationDecay, StudentQuantiles)
{
    EXPECT_DOUBLE_EQ(studentT975(8), 2.306);
    EXPECT_DOUBLE_EQ(studentT975(30), 2.042);
    EXPECT_NEAR(studentT975(40), 2.021, 5e-4);
    EXPECT_NEAR(studentT975(120), 1.980, 5e-4);
    EXPECT_NEAR(studentT975(100000), 1.960, 5e-4);
}
