#include "archive/local_time.h"

#include <ctime>

namespace archive {
namespace {

// Seconds from 1970-01-01 of a civil date and time, as if it were UTC.
std::int64_t civilSeconds(std::int64_t y, int m, int d, int hh, int mm, int ss)
{
    // Days from civil (proleptic Gregorian), after H. Hinnant.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * 86400 + hh * 3600LL + mm * 60LL + ss;
}

// The PC's UTC offset at an instant.
std::int64_t offsetAt(std::int64_t instant)
{
    const auto t = static_cast<std::time_t>(instant);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return civilSeconds(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) - instant;
}

} // namespace

std::int64_t offsetOfClock(std::uint32_t clock)
{
    // The offsets a day before and a day after are the only candidates
    // (changes are months apart); a candidate fits when the instant it gives
    // has that offset.
    const std::int64_t wall = wallSeconds(clock);
    const std::int64_t before = offsetAt(wall - 86400 - 14 * 3600);
    const std::int64_t after = offsetAt(wall + 86400 + 14 * 3600);
    if (offsetAt(wall - before) == before)
        return before; // also the earlier of two when the hour repeats
    if (offsetAt(wall - after) == after)
        return after;
    return before; // skipped by the change: the offset before it
}

std::uint32_t clockOfWall(std::int64_t wall)
{
    const std::int64_t clock = wall - wallSeconds(0);
    if (clock < 0)
        return 0;
    return clock > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(clock);
}

} // namespace archive
