// The CO2 limits of the History window and the time the air spent above them.
#pragma once

#include <optional>
#include <string>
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

// The History window's settings (local.ini, [History]).
struct HistorySettings {
    std::vector<double> co2Limits{1000, 2000}; // ppm, ascending
    bool comfortBands = false;
    bool pictureHeader = true;                        // the header on saved pictures (for this run)
    double temperatureLow = 20, temperatureHigh = 26; // degrees Celsius
    double humidityLow = 30, humidityHigh = 60;       // percent
};

// "1000,2000" (also with blanks or ';'): up to four limits between 1 and
// 9999 ppm, any order, no repeats; an empty text is no limit. The reason
// in words when the text is not that.
std::optional<std::vector<double>> parseCo2Limits(const std::string& text, std::string* why = nullptr);
std::string co2LimitsText(const std::vector<double>& limits);

// The settings of this run: the defaults until start-up reads the settings file.
HistorySettings& programSettings();

} // namespace history
