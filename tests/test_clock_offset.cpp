// The logger's clock against the PC's, from a connect's answer, and what the
// window says of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "records/clock.h"
#include "records/clock_offset.h"
#include "records/store.h"

namespace {

constexpr long long kWall = 15 * 365 * 86400LL; // some clock value of the PC

TEST(ClockOffset, KnownWithinOneIntervalOnlyWhileTheLoggerLogs)
{
    struct Case {
        const char* what;
        unsigned int start;
        int readings;
        int interval;
        ClockOffsetState state;
        long long seconds;
        long long within;
    } cases[] = {
        // 100 points at 60 s: the last at start + 99 min.
        {"logging, right", static_cast<unsigned int>(kWall - 99 * 60), 300, 60, ClockOffsetState::Known, 0, 60},
        {"logging, an hour behind", static_cast<unsigned int>(kWall - 99 * 60 - 3600), 300, 60, ClockOffsetState::Known,
         -3600, 60},
        {"logging, ahead", static_cast<unsigned int>(kWall + 500), 3, 600, ClockOffsetState::Known, 500, 600},
        // A count not a multiple of three: the point begun counts.
        {"a point begun", static_cast<unsigned int>(kWall - 120), 7, 60, ClockOffsetState::Known, 0, 60},
        {"one point short of full", static_cast<unsigned int>(kWall - (kMaxPoints - 2) * 10LL), (kMaxPoints - 1) * 3,
         10, ClockOffsetState::Known, 0, 10},
        {"memory full", static_cast<unsigned int>(kWall), kMaxPoints * 3, 60, ClockOffsetState::MemoryFull, 0, 0},
        {"a count of 0: not logging yet", static_cast<unsigned int>(kWall), 0, 60, ClockOffsetState::NoReading, 0, 0},
        {"no interval", static_cast<unsigned int>(kWall), 30, 0, ClockOffsetState::NoInterval, 0, 0},
    };
    for (const Case& c : cases) {
        const ClockOffset offset = measureClockOffset(c.start, c.readings, c.interval, kWall);
        EXPECT_EQ(offset.state, c.state) << c.what;
        EXPECT_EQ(offset.seconds, c.seconds) << c.what;
        EXPECT_EQ(offset.within, c.within) << c.what;
    }
}

// A logger set in winter runs on through the change of clocks, which it does
// not know: in summer it reads an hour behind the PC, and a logger set in
// summer an hour ahead in winter.
TEST(ClockOffset, ALoggerSetInOneSeasonIsAnHourOffInTheOther)
{
    const char* was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // The PC's wall clock at an instant, as the logger's clock was set from it.
    const auto wall = [](long long instant) { return instant + utcOffsetAtInstant(instant) - kClockEpoch; };
    struct Case {
        long long set, now;
        long long seconds;
    } cases[] = {
        {civilSeconds(2024, 1, 15, 7, 0, 0), civilSeconds(2024, 7, 15, 10, 0, 0), -3600},
        {civilSeconds(2024, 7, 15, 10, 0, 0), civilSeconds(2024, 12, 2, 9, 0, 0), 3600},
        {civilSeconds(2024, 3, 1, 10, 0, 0), civilSeconds(2024, 3, 20, 10, 0, 0), 0},
    };
    for (const Case& c : cases) {
        const int interval = 3600; // an hourly logger: half a year fits its memory
        // A point every interval of real time since the logger was set.
        const long long points = (c.now - c.set) / interval + 1;
        const ClockOffset offset = measureClockOffset(static_cast<unsigned int>(wall(c.set)),
                                                      static_cast<int>(points * 3), interval, wall(c.now));
        EXPECT_EQ(offset.state, ClockOffsetState::Known);
        EXPECT_EQ(offset.seconds, c.seconds) << c.set;
    }
    if (was)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ClockOffset, SaidOnlyWhenSurelyMoreThanTwoMinutesOff)
{
    const auto known = [](long long seconds, long long within) {
        return ClockOffset{ClockOffsetState::Known, seconds, within};
    };
    struct Case {
        ClockOffset offset;
        const char* text;
    } cases[] = {
        {known(-3600, 60), "The logger's clock is 59 min behind this PC. Sync time sets it."},
        {known(-3600 - 30, 60), "The logger's clock is 60 min behind this PC. Sync time sets it."},
        {known(300, 10), "The logger's clock is 5 min ahead of this PC. Sync time sets it."},
        {known(90 * 60, 2), "The logger's clock is 90 min ahead of this PC. Sync time sets it."},
        {known(91 * 60, 2), "The logger's clock is 1 h 31 min ahead of this PC. Sync time sets it."},
        {known(-3 * 3600 - 60, 60), "The logger's clock is 3 h behind this PC. Sync time sets it."},
        // An interval of 10 min leaves the minute open.
        {known(-7200 - 600, 600), "The logger's clock is about 2 h 5 min behind this PC. Sync time sets it."},
        // Within two minutes, or perhaps so: nothing.
        {known(-60, 60), ""},
        {known(120, 60), ""},
        {known(-179, 60), ""}, // the clock may be just 2 min behind
        {known(-180, 60), "The logger's clock is 2 min behind this PC. Sync time sets it."},
        {known(121, 61), "The logger's clock is about 2 min ahead of this PC. Sync time sets it."},
        {known(-3600, 3600), ""}, // an hourly logger an hour behind may be right
        {ClockOffset{ClockOffsetState::MemoryFull, -3600, 0}, ""},
        {ClockOffset{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockOffsetSentence(c.offset), c.text) << c.offset.seconds << " " << c.offset.within;
}

} // namespace
