// The time the air spent above a CO2 limit in the History window, and the
// window's own options. The limits themselves are records/limits.h's.
#pragma once

#include <vector>

#include "history/gaps.h"

namespace history {

// A span of chart x (seconds) in which a line lies above a limit.
struct Above {
    double from = 0;
    double to = 0;
};

// Where `line` lies above `limit`: a span starts and ends where the line
// crosses the limit, found linearly between the two points on either side;
// a break in the line (NaN) ends a span at the last point before it, since
// nothing is known of the gap.
std::vector<Above> timeAbove(const Line& line, double limit);

// Seconds in the spans that lie inside [from, to].
double secondsAbove(const std::vector<Above>& spans, double from, double to);

// The History window's own options of this run (local.ini, [History]). The
// CO2 limits and the comfort bands themselves are the program's one setting
// (records/limits.h), handed to the window through its seams.
struct HistoryOptions {
    bool comfortBands = false;
    bool pictureHeader = true; // the header on saved pictures (for this run)
};

// The options of this run: the defaults until start-up reads the settings file.
HistoryOptions& options();

} // namespace history
