// What a stored reading is: a measurement, or an error point that the logger
// sent in place of one.
//
// When a sensor fails, the logger sends E and an error code instead of a
// value; the program stores that as 10000 plus the code (E05 -> 10005). Every
// part of the program that evaluates or shows readings (store, statistics,
// chart, table, cursor readout, record file) asks this one rule, so that a
// reading counts as an error point everywhere or nowhere: E00, stored as
// exactly 10000, is an error point, and it is written back as E00.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdio>

// A reading at or above this is 10000 plus the logger's error code.
constexpr double kErrorFloor = 10000.0;
// The lowest measurement a file holds. No sensor of the logger comes near it
// (the wire's own limits are -58.0 and 0); a file with a lower value is
// damaged, and a writer given one writes this value instead, so that the
// record file and the CSV say the same.
constexpr double kLowestReading = -9999.9;
// Codes above this are not the logger's; they are capped so that every text
// that shows a code fits its field.
constexpr int kMaxErrorCode = 999999;

// true for an error point: 10000 or more, or no number at all (NaN).
inline bool isErrorReading(double value) { return !(value < kErrorFloor); }

// The code of an error point: the reading minus 10000, truncated toward zero,
// at most kMaxErrorCode; 0 for NaN.
inline int errorCode(double value)
{
    if (std::isnan(value))
        return 0;
    const double code = std::trunc(value - kErrorFloor);
    if (code <= 0)
        return 0;
    return code > kMaxErrorCode ? kMaxErrorCode : static_cast<int>(code);
}

// true when a set's unit letter names Fahrenheit ('F' or 'f'); any other
// letter counts as Celsius.
inline bool isFahrenheit(char unit) { return unit == 'F' || unit == 'f'; }

// A temperature in the unit `to` from the unit `from` (Fahrenheit for 'F'
// or 'f', Celsius for any other letter); an error point stays as it is, 10000
// plus its code. A range of the archive that mixes both units is brought to
// one this way, wherever it goes.
inline double temperatureInUnit(double value, char from, char to)
{
    if (isFahrenheit(from) == isFahrenheit(to) || isErrorReading(value))
        return value;
    return isFahrenheit(to) ? value * 9.0 / 5.0 + 32.0 : (value - 32.0) * 5.0 / 9.0;
}

// Writes "E" and the code of an error point with at least two digits (E00,
// E05, E123) into out; size 8 always suffices. Returns the text's length.
inline int formatErrorText(double value, char* out, std::size_t size)
{
    return std::snprintf(out, size, "E%02d", errorCode(value));
}

// The size of a text that formatMeasurement writes, the terminator included.
constexpr std::size_t kMeasurementChars = 16;

// Writes a measurement (no error point) with 0 or 1 decimals, a decimal
// point whatever the desktop's language, into out[kMeasurementChars]; every
// writer of readings (record file, CSV) takes its numbers from here. A value
// that would round up to a text read back as an error point is written as
// the largest measurement (9999.9, 9999); one below kLowestReading as the
// lowest (-9999.9, -9999). Returns the text's length.
int formatMeasurement(double value, int decimals, char* out);
