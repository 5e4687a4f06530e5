// How much of the period asked for the readings cover: the occupied time of
// the period (closed days left out) and the part of it without readings,
// before the first, after the last and in gaps.
#pragma once

#include <cstdint>
#include <vector>

#include "report/input.h"
#include "report/settings.h"

namespace report {

struct Coverage {
    double occupiedHours = 0;        // occupied time of the period, closed days left out
    double withReadingsHours = 0;    // of it, covered by readings
    double withoutReadingsHours = 0; // of it, not: the sum of the three below
    double beforeFirstHours = 0;
    double afterLastHours = 0;
    double gapHours = 0;
    double closedHours = 0;               // occupied time of the weekly calendar on closed days
    std::vector<std::int64_t> closedDays; // the closed days in the period (logger day numbers)
};

// The seconds a reading stands for: its interval, or the input's.
inline std::int64_t intervalOf(const Reading& r) { return static_cast<std::int64_t>(r.interval); }

// More than one and a half of the earlier reading's intervals between two
// readings: the logger stopped or the set was cut; that time is nobody's.
inline bool gapBetween(const Reading& earlier, const Reading& later)
{
    return 2 * (static_cast<std::int64_t>(later.clock) - earlier.clock) > 3 * intervalOf(earlier);
}

// The coverage of [from, to) by rows in order of their clock values, each
// with its interval set.
Coverage coverageOf(const std::vector<Reading>& rows, std::int64_t from, std::int64_t to,
                    const ReportSettings& settings);

// Below this share of the occupied time with readings, the first page says
// the period is not covered well enough to judge it by.
constexpr double kWellCovered = 0.8;

} // namespace report
