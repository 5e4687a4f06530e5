// The figures of a ventilation report: time above each CO2 limit, daily
// statistics, the EN 16798-1 categories, the federal environment agency's
// bands and the comfort shares, all during the occupied hours. The rules are
// in docs/report.md; this is the one place that applies them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/input.h"
#include "report/settings.h"
#include "report/trace.h"

namespace report {

// A share of the occupied time with valid readings; no value when there was
// no such time.
using Share = std::optional<double>;

struct Episode {
    std::int64_t start = 0; // clock value of its first reading
    std::int64_t end = 0;   // end of its last reading's interval
    double hours = 0;
};

struct LimitFigures {
    double ppm = 0;
    double hours = 0;
    Share share;
    std::optional<Episode> longest;
};

struct ChannelStats {
    long valid = 0;
    long errors = 0;
    // min, mean, max, P50, P90, P95; absent with no valid reading.
    std::optional<double> min, mean, max, p50, p90, p95;
};

enum Channel { kTemperature = 0, kCo2 = 1, kHumidity = 2 };

struct DayFigures {
    std::int64_t day = 0; // logger day number, 0 = 2000-01-01
    long readings = 0;
    long errors = 0;
    std::array<ChannelStats, 3> channel; // by Channel
};

// EN 16798-1 categories I to IV.
struct CategoryFigures {
    std::array<Share, 4> share;
    // The best category met for at least 95 % of the time: 0 for I .. 3 for
    // IV; absent with no valid CO2 reading.
    std::optional<int> met95;
};

struct BandFigures {
    Share below1000, from1000to2000, above2000;
};

struct Report {
    std::string loggerId;
    int intervalS = 0;
    char unit = 'C';
    ReportSettings settings;
    Band temperatureBand; // in the set's unit
    std::int64_t from = 0, to = 0;

    long readings = 0;         // in the range
    long occupiedReadings = 0; // of those, in the occupied hours
    double occupiedHours = 0;  // their time
    std::vector<LimitFigures> limits;
    std::vector<DayFigures> days;
    CategoryFigures en16798;
    BandFigures uba;
    Share comfortTemperature, comfortHumidity;
    long errors = 0;             // error values (each channel counts) in the occupied hours
    double gapHours = 0;         // occupied time inside gaps between readings
    long duplicates = 0;         // readings dropped for a clock value seen before
    std::array<Trace, 3> traces; // by Channel, for the charts
};

// The rounding to the logger's resolution that every figure sees: CO2 to
// whole ppm, temperature and humidity to tenths. The program stores a reading
// a hair above the value the logger sent (1000 ppm is kept as 1000.00001),
// which must not count as above 1000.
double atResolution(double value, Channel channel);

// Linear interpolation between the closest ranks of sorted values, as a
// spreadsheet's PERCENTILE.INC and numpy's default do.
double percentile(const std::vector<double>& sorted, double p);

// The figures of the readings, or why there are none (no reading in the
// range, an interval that is not positive).
Parsed<Report> computeReport(const ReportInput& input, const ReportSettings& settings);

// "I" .. "IV"
const char* categoryName(int category);

} // namespace report
