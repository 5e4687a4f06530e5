// The logger's calendar as the ventilation figures read it: weekdays, the
// nights and weekends when a room is empty, the time texts.
#include "room_sim.h"
#include "ventilation/calendar.h"

#include <gtest/gtest.h>

using namespace ventilation;
using roomsim::clockOf;

TEST(VentilationCalendar, WeekdaysAndTexts)
{
    EXPECT_EQ(weekday(0), 5);                       // 2000-01-01, a Saturday
    EXPECT_EQ(weekday(clockOf(2026, 3, 2, 12)), 0); // a Monday
    EXPECT_EQ(weekday(clockOf(2028, 2, 29, 23, 59)), 1);
    EXPECT_EQ(timeText(clockOf(2028, 2, 29, 23, 59)), "2028-02-29T23:59:00");
    EXPECT_EQ(timeText(clockOf(2026, 12, 31, 0, 1) + 5), "2026-12-31T00:01:05");
}

TEST(VentilationCalendar, NightsAndWeekendsAreOnePeriodEach)
{
    const std::int64_t friday22 = clockOf(2026, 3, 6, 22);
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 6, 23)), friday22);
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 8, 12)), friday22);
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 9, 5, 59)), friday22);
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 9, 6)), -1);
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 10, 3)), clockOf(2026, 3, 9, 22));
    EXPECT_EQ(emptyPeriodStart(clockOf(2026, 3, 10, 21, 59)), -1);
    EXPECT_EQ(weekStart(clockOf(2026, 3, 8, 12)), clockOf(2026, 3, 2, 6));
    EXPECT_EQ(weekStart(clockOf(2026, 3, 9, 5)), clockOf(2026, 3, 2, 6));

    const OccupiedHours school{0x1F, 8 * 60, 15 * 60 + 30};
    EXPECT_TRUE(isOccupied(school, clockOf(2026, 3, 6, 15, 29)));
    EXPECT_FALSE(isOccupied(school, clockOf(2026, 3, 6, 15, 30)));
    EXPECT_FALSE(isOccupied(school, clockOf(2026, 3, 7, 10)));
    const auto ends = occupiedEnds(school, clockOf(2026, 3, 6), clockOf(2026, 3, 10));
    ASSERT_EQ(ends.size(), 2U); // Friday and Monday
    EXPECT_EQ(ends[1], clockOf(2026, 3, 9, 15, 30));
}
