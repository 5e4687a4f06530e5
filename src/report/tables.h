// The report's tables past its first page as HTML: the school guidance's
// days, the weeks of a long range and the daily figures (of a long range the
// days that fail, unless all are asked for); and the cells every table of
// the report writes its figures with.
#pragma once

#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

#include "report/figures.h"

namespace report {

// "12.3 %", or a dash without a value.
QString percentText(const Share& share);
QString valueText(const std::optional<double>& v, int decimals);
// "7.2 h"
QString hoursText(double hours);
// "1000 ppm"
QString ppmText(double ppm);
QString row(std::initializer_list<QString> cells, bool header = false);

// Empty unless the profile is school.
QString schoolTable(const Report& report);
// Empty unless the range is longer than two weeks.
QString weeksTable(const Report& report);
QString daysTable(const Report& report);
// The days the daily table lists (of a long range only those that are not
// good, unless all are asked for), and its title and note in plain text:
// the window's table and the PDF's day pages show the same.
std::vector<DayFigures> daysShown(const Report& report);
QString daysTitle(const Report& report);

} // namespace report
