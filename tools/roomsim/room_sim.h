// A room as a well-mixed mass balance of CO2, for the tests and the benchmark
// of the ventilation figures: the room's volume, its outdoor air flow (as air
// changes an hour), the occupants and the CO2 each breathes out, and the
// outdoor level. The logger samples it every interval, adds its noise and
// its own offset, and rounds to whole ppm as the record file keeps it.
#pragma once

#include "ventilation/series.h"

#include <cstdint>
#include <functional>
#include <string>

namespace roomsim {

struct Room {
    double volumeM3 = 180;
    double outdoorPpm = 420;
    double startPpm = 420;
    double temperatureC = 21;
    // Air changes an hour and persons in the room at a clock value.
    std::function<double(std::int64_t)> achAt = [](std::int64_t) { return 1.0; };
    std::function<int(std::int64_t)> occupantsAt = [](std::int64_t) { return 0; };
    // L/s of CO2 per person at the room's temperature.
    double generationLs = 0.0045;
};

struct Logger {
    std::int64_t start = 0; // clock value of the first reading
    int intervalS = 60;
    int count = 0;
    double noisePpm = 4; // standard deviation of the sensor's noise
    unsigned seed = 1;
    // The sensor's error at a clock value (a fixed offset, a drift).
    std::function<double(std::int64_t)> offsetAt = [](std::int64_t) { return 0.0; };
};

// The readings of the logger in the room. The room is integrated exactly
// between steps of at most one minute, with the flow and the occupants of
// each step's start.
ventilation::Series simulate(const Room& room, const Logger& logger);

// Writes the series as the program's record file (CR LF lines, six header
// lines, one row a reading; humidity 45.0 %) under the logger ID id; false
// when the file could not be written.
bool writeRecordFile(const std::string& path, const ventilation::Series& series, const std::string& id);

// Clock value of a civil date and time (the logger's clock: seconds since
// 2000-01-01 00:00:00).
std::int64_t clockOf(int year, int month, int day, int hour = 0, int minute = 0);

} // namespace roomsim
