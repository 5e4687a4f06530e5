// A long range's figures by the week (Monday to Sunday of the logger's
// calendar), summed from its days.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "report/figures.h"

namespace report {

struct WeekFigures {
    std::int64_t monday = 0; // logger day number of its Monday
    long days = 0;           // days with occupied readings
    long goodDays = 0;       // of them, days judged good on their own
    std::int64_t occupiedSeconds = 0;
    std::optional<double> co2Mean, co2Max;  // over its occupied readings; the mean at 0.1 ppm
    std::vector<std::int64_t> aboveSeconds; // per limit
};

std::vector<WeekFigures> weeksOf(const Report& report);

// Ranges longer than two weeks get the weekly table and a daily table of the
// days that fail.
bool isLongRange(const Report& report);

} // namespace report
