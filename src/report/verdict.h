// The report's conclusion in plain words: good, needs attention or poor, by
// the rule written in docs/report.md and on the report's first page, with one
// sentence of what it means and one of what to do.
#pragma once

#include <string>

#include "report/figures.h"

namespace report {

struct Verdict {
    enum Level { None, Good, Attention, Poor } level = None; // None: no valid CO2 to judge by
    std::string reason;                                      // the figures that decided it
    std::string meaning;                                     // what it means for the people in the room
    std::string advice;                                      // what to do
};

// The rule, as the first page prints it.
std::string verdictRuleText(bool school);

// "good", "attention", "poor", or empty for None.
const char* verdictKey(Verdict::Level level);
// "Good", "Needs attention", "Poor", or "No verdict".
const char* verdictTitle(Verdict::Level level);

Verdict verdictOf(const Report& report);

// Whether a day on its own would be judged good (the daily table of a long
// range lists the days that are not).
bool dayGood(const DayFigures& day, const ReportSettings& settings);

} // namespace report
