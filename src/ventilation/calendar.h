// The calendar of the logger's clock as the ventilation figures need it: the
// weekday of a clock value, the nights and weekends when a room is empty, the
// occupied hours, and the time text of the figures. The clock counts seconds
// of the local wall clock from 2000-01-01 00:00:00, a Saturday.
#pragma once

#include "ventilation/series.h"

#include <cstdint>
#include <string>

namespace ventilation {

constexpr std::int64_t kDayS = 86400;
constexpr std::int64_t kWeekS = 7 * kDayS;

// 0 Monday ... 6 Sunday.
int weekday(std::int64_t t);

// The empty hours of the room: each night from 22:00 to 06:00 between Monday
// and Friday, and the weekend from Friday 22:00 to Monday 06:00. Returns the
// clock value at which the period holding t began, or -1 when t lies in the
// day (06:00 to 22:00 of a weekday).
std::int64_t emptyPeriodStart(std::int64_t t);

// The week (Monday 06:00 on) that holds t, as the clock value of its start.
std::int64_t weekStart(std::int64_t t);

// true when t lies in the occupied hours.
bool isOccupied(const OccupiedHours& hours, std::int64_t t);

// The ends of the occupied hours between from and to (clock values).
std::vector<std::int64_t> occupiedEnds(const OccupiedHours& hours, std::int64_t from, std::int64_t to);

// "2026-03-02T15:30:00".
std::string timeText(std::int64_t t);

} // namespace ventilation
