#include "ventilation/calendar.h"

#include <cstdio>

namespace ventilation {

namespace {

// The night's and the weekend's edges are 06:00 and 22:00: shifted by six
// hours, every empty period starts at 16:00 of its shifted day.
constexpr std::int64_t kShiftS = 6 * 3600;
constexpr std::int64_t kEveningS = 16 * 3600; // 22:00 in the shifted day

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int weekday(std::int64_t t)
{
    // Day 0 (2000-01-01) was a Saturday: 5 with Monday as 0.
    const std::int64_t day = floorDiv(t, kDayS);
    return static_cast<int>(((day + 5) % 7 + 7) % 7);
}

std::int64_t emptyPeriodStart(std::int64_t t)
{
    const std::int64_t shifted = t - kShiftS;
    const std::int64_t day = floorDiv(shifted, kDayS);
    const std::int64_t inDay = shifted - day * kDayS;
    const int wd = weekday(day * kDayS);
    // Friday 22:00 to Monday 06:00 is one period: the weekend.
    if (wd == 5 || wd == 6)
        return (day - (wd - 4)) * kDayS + kEveningS + kShiftS;
    if (inDay < kEveningS)
        return -1;
    return day * kDayS + kEveningS + kShiftS;
}

std::int64_t weekStart(std::int64_t t)
{
    const std::int64_t shifted = t - kShiftS;
    const std::int64_t day = floorDiv(shifted, kDayS);
    return (day - weekday(day * kDayS)) * kDayS + kShiftS;
}

bool isOccupied(const OccupiedHours& hours, std::int64_t t)
{
    if ((hours.days & (1U << weekday(t))) == 0)
        return false;
    const std::int64_t minute = (t - floorDiv(t, kDayS) * kDayS) / 60;
    return minute >= hours.fromMinute && minute < hours.toMinute;
}

std::vector<std::int64_t> occupiedEnds(const OccupiedHours& hours, std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> ends;
    for (std::int64_t day = floorDiv(from, kDayS); day * kDayS <= to; ++day) {
        const std::int64_t end = day * kDayS + std::int64_t{hours.toMinute} * 60;
        if ((hours.days & (1U << weekday(day * kDayS))) != 0 && end >= from && end <= to)
            ends.push_back(end);
    }
    return ends;
}

std::string timeText(std::int64_t t)
{
    // Days since 2000-01-01 to the civil date (Howard Hinnant's algorithm,
    // counted from 0000-03-01).
    const std::int64_t day = floorDiv(t, kDayS);
    const std::int64_t secs = t - day * kDayS;
    const std::int64_t z = day + 730425; // 2000-01-01 from 0000-03-01
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    return text;
}

} // namespace ventilation
