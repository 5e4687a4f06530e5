// The PC's local date and time as the fixed-width texts the program works
// with (the logger's clock is set from them and record files are dated by
// them).
#pragma once

#include <ctime>
#include <optional>

namespace rt {

// Today's local date as "MM-DD-YYYY" (10 characters and the terminator).
void DateStr(char out[11]);

// The local time now as "HH:MM:SS" on the 24-hour clock (8 characters and
// the terminator).
void TimeStr(char out[9]);

// Fixes "now" for tests: with a value, DateStr and TimeStr report that broken-
// down local time (tm_year, tm_mon, tm_mday, tm_hour, tm_min, tm_sec are
// used); with std::nullopt they follow the PC's clock again.
void setFakeNow(std::optional<std::tm> now);

// The local date and time now as a broken-down time (the fixed one while
// setFakeNow holds a value); tm_year counts from 1900, tm_mon from 0.
std::tm localNow();

} // namespace rt
