// The readings a ventilation report is computed from, apart from where they
// came from: a downloaded or loaded record set, or a logger's range in the
// archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace report {

// One reading as the program stores it: the logger's clock value (seconds
// since 2000-01-01 00:00:00 of the local wall clock) and the three channels.
// A channel at or above 10000 (or NaN) is an error point, 10000 plus the
// logger's error code.
struct Reading {
    std::uint32_t clock = 0;
    double temperature = 0;
    double co2 = 0;
    double humidity = 0;
};

struct ReportInput {
    std::string loggerId;
    // Seconds between readings, as the logger was set.
    int intervalS = 60;
    // 'C' or 'F': the unit of the temperatures.
    char unit = 'C';
    std::vector<Reading> readings;
    // When set, only the readings with from <= clock < to count, and the
    // report states this range instead of the readings' own.
    std::optional<std::uint32_t> from;
    std::optional<std::uint32_t> to;
};

// One logger of the archive as the choice shows it.
struct ArchivedLogger {
    std::string id;
    std::string deviceName;
    std::uint32_t firstClock = 0; // its history's first and last reading
    std::uint32_t lastClock = 0;
    std::int64_t points = 0;
};

// What the user picked: the logger, and the range as logger clock values,
// from <= clock < to.
struct RangePick {
    std::string loggerId;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

} // namespace report
