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

// Writes "E" and the code of an error point with at least two digits (E00,
// E05, E123) into out; size 8 always suffices. Returns the text's length.
inline int formatErrorText(double value, char* out, std::size_t size)
{
    return std::snprintf(out, size, "E%02d", errorCode(value));
}
