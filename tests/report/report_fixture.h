// Readings for the report's tests, stamped with calendar times.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>

#include "report/input.h"

namespace report_test {

// The logger's clock value of a wall-clock time, by the standard calendar.
inline std::uint32_t clockAt(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0)
{
    using namespace std::chrono;
    const auto days = sys_days{std::chrono::year{year} / month / day} - sys_days{2000y / January / 1};
    return static_cast<std::uint32_t>(days.count() * 86400LL + hour * 3600LL + minute * 60LL + second);
}

// The value the program keeps for a reading that came over the wire: the
// parser adds a hair to every number.
inline double wire(double value) { return value + 0.00001; }
// An error point with the logger's code.
inline double err(int code) { return 10000.0 + code; }

// A reading with ordinary temperature and humidity.
inline report::Reading co2At(std::uint32_t clock, double co2, double temperature = wire(22.0),
                             double humidity = wire(45.0))
{
    return report::Reading{clock, temperature, co2, humidity};
}

} // namespace report_test
