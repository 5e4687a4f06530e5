// The History window's status lines, made from plain values so that what it
// says (what is drawn, the hours above each limit, a failure, loading) is
// decided in one place and can be checked without a window or an archive.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "history/buckets.h"
#include "history/peak_hours.h"

namespace history {

// One CO2 limit as the status reports it.
struct LimitHours {
    double ppm = 0;
    // Of the hours in view, those with readings and those above the limit;
    // nothing while the archive's hourly summaries are still counted.
    std::optional<PeakHours::Count> hours;
    // Among readings the chart knows the time above exactly (hours); nothing
    // among bands, where it would be no more than an upper bound.
    std::optional<double> exactHours;
};

struct StatusFacts {
    QString failure;      // the last failure, said before anything else
    bool loading = false; // answers are due from the archive
    bool showing = false; // a logger's history is on the chart
    Level level = Level::Daily;
    std::vector<LimitHours> limits;
};

// What the chart is drawn from: "hourly min / mean / max", "every reading".
const char* levelText(Level level);

// One line per limit, each after a line break:
// "\nHours with readings above 1000 ppm: 12 of 40 in view (above it 3.5 h)".
QString limitsStatusText(const std::vector<LimitHours>& limits);

// The status: the failure, else "Loading...", else nothing while no logger
// is shown, else "Drawn: " what is drawn, then the limits' lines.
QString statusText(const StatusFacts& facts);

} // namespace history
