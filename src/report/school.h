// The school guidance's daily figures: the mean CO2 over the occupied day
// below 1500 ppm with natural and 1000 ppm with mechanical ventilation, and
// no more than 20 consecutive minutes above 2000 ppm (sources in
// docs/report.md).
#pragma once

#include <cstdint>

#include "report/figures.h"

namespace report {

constexpr std::int64_t kSchoolPeakSeconds = 20 * 60;

// The daily mean's limit for the room's ventilation.
double schoolMeanLimit(ReportSettings::Ventilation ventilation);

// A day's verdict by the guidance: its mean below the limit, its longest run
// above 2000 ppm within 20 minutes. A day without valid CO2 meets neither.
bool schoolMeanMet(const DayFigures& day, ReportSettings::Ventilation ventilation);
bool schoolPeakMet(const DayFigures& day);

struct SchoolFigures {
    double meanLimitPpm = 0;
    long days = 0;    // days with valid CO2
    long meanMet = 0; // of them, with the mean below the limit
    long peakMet = 0; // with no run above 2000 ppm longer than 20 minutes
    long bothMet = 0;
};

SchoolFigures schoolFiguresOf(const Report& report);

} // namespace report
