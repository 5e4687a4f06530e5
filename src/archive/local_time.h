// The instant of a logger clock value. The logger's clock counts seconds of
// the local wall clock it was set from and knows no zone and no change of
// clocks, so the instant is the PC's reading of that wall-clock time, by the
// same rule as the CSV export (docs/files.md): a time that occurs twice when
// the clocks go back takes the earlier offset (summer time), a time skipped
// when they go forward takes the offset before the change.
#pragma once

#include <cstdint>

#include "records/clock.h"

namespace archive {

// Seconds from 1970-01-01 of the clock value's wall-clock time, as if UTC.
constexpr std::int64_t wallSeconds(std::uint32_t clock) { return kClockEpoch + clock; }

// The UTC offset in seconds that the PC's zone gives the clock value's time.
std::int64_t offsetOfClock(std::uint32_t clock);

// The instant, seconds since 1970-01-01 UTC.
inline std::int64_t utcOfClock(std::uint32_t clock) { return wallSeconds(clock) - offsetOfClock(clock); }

// The instants of many clock values in their order, for a download's
// points: the zone is asked once per quarter hour of wall-clock time, since
// every offset and every change of clocks since 2000 falls on a quarter hour.
class Instants {
public:
    std::int64_t utc(std::uint32_t clock)
    {
        const std::int64_t slot = clock / 900;
        if (slot != slot_) {
            slot_ = slot;
            offset_ = offsetOfClock(clock);
        }
        return wallSeconds(clock) - offset_;
    }

private:
    std::int64_t slot_ = -1;
    std::int64_t offset_ = 0;
};

// The clock value of a wall-clock time given as seconds since 1970 as if UTC
// (a date and time read from a CSV file or an option); clipped to the clock's range.
std::uint32_t clockOfWall(std::int64_t wall);

} // namespace archive
