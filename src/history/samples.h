// What the History window keeps of the archive's readings: the logger's clock,
// the interval the reading was recorded at and the three channels, with
// temperatures in degrees Celsius whatever the download's unit, as the
// archive's summaries keep them, so that bands and readings share one scale.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/local_time.h"
#include "archive/types.h"

namespace history {

// Channels in the archive's order: temperature, CO2, humidity.
constexpr int kChannels = 3;
constexpr int kTemperature = 0;
constexpr int kCo2 = 1;
constexpr int kHumidity = 2;

struct Sample {
    std::uint32_t clock = 0;
    std::int32_t interval = 0; // seconds; 0 when the download gave none
    std::array<double, kChannels> value{};
};

// The sample of a stored reading; an error point stays 10000 plus its code.
Sample sampleOf(const archive::StoredPoint& point);
std::vector<Sample> samplesOf(const std::vector<archive::StoredPoint>& points);

// The x coordinate of a clock value on the chart: seconds since 1970 of the
// logger's own wall-clock time, shown as if it were UTC, so that the axis
// reads what the logger's clock said and a change of clocks on the PC
// neither folds nor tears the history.
inline double chartX(std::uint32_t clock) { return static_cast<double>(archive::wallSeconds(clock)); }
// The clock value of a chart x, clipped to the clock's range.
std::uint32_t clockOfX(double x);

} // namespace history
