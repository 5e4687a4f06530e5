// What readings are judged against: the CO2 limits and the comfort bands of
// temperature and humidity. One setting of the program ([Report] Limits,
// TemperatureBand and HumidityBand of the settings file), shared by the
// ventilation report and the History window, and one rule for the limits'
// text, so that both read the same limits from the same words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A band of values, both ends included.
struct Band {
    double low = 0;
    double high = 0;
};

struct ReadingLimits {
    // CO2 limits in ppm, ascending, each distinct.
    std::vector<double> limitsPpm{1000, 1400, 2000};
    // In degrees Celsius; a Fahrenheit set is compared with the converted band.
    Band temperatureC{20, 26};
    Band humidityPct{30, 60};
};

// At most this many CO2 limits: the report's tables and the History window's
// shadings have room for them.
constexpr std::size_t kMaxCo2Limits = 8;

// "1000,1400,2000": one to kMaxCo2Limits limits, each above 0 and below
// 10000 ppm (a reading of 10000 or more is an error point, so a limit there
// is never crossed), separated by commas; blanks around them are allowed,
// the list is sorted and repeats are dropped. The reason in words when the
// text is not that.
std::optional<std::vector<double>> parseCo2Limits(const std::string& text, std::string* why = nullptr);
// The normal text form, "1000,1400,2000".
std::string co2LimitsText(const std::vector<double>& limits);
