// The readings of one channel as the report's charts draw them: every
// reading itself while there are few, the lowest to the highest of each
// column of time when there are more than a chart can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/input.h"

namespace report {

// One point of a trace. A point not joined to the one before follows a gap
// in the readings or an error point.
struct TracePoint {
    std::int64_t clock = 0; // the middle of the reading's interval, or of its column
    float low = 0, high = 0;
    bool joined = false;
};

struct Trace {
    std::vector<TracePoint> points;
    bool banded = false; // points are columns of time, each spanning low .. high
};

// The trace of one channel (0 temperature, 1 CO2, 2 humidity) of readings in
// clock order, one reading to a clock value, over from <= clock < to.
// Readings further apart than one and a half of the earlier one's interval
// (its download's; `interval` where a reading has none) are not joined. With
// more valid readings than `columns`, the range is cut into that many
// columns of time.
Trace traceOf(const std::vector<Reading>& rows, std::size_t channel, std::int64_t from, std::int64_t to,
              std::int64_t interval, std::size_t columns);

} // namespace report
