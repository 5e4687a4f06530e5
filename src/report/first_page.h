// The report's first page in plain words: who and what it is for, the
// verdict with what it means and what to do, how much of the period the
// readings cover, and a box that explains every term the report uses.
#pragma once

#include <QString>

#include "report/figures.h"

namespace report {

// "Mon 2024-01-29 08:00": the logger's wall-clock time.
QString wallText(std::int64_t clock, bool withWeekday = true);
// "UTC+01:00": the PC's offset at that wall-clock time.
QString offsetText(std::int64_t clock);

// The header, the verdict and the coverage, as HTML; `madeOn` is the date
// the report is made ("2024-02-12").
QString firstPageHtml(const Report& report, const QString& madeOn);

// The box that explains the terms, as HTML.
QString termsHtml(const Report& report);

// The coverage in words, with a warning when less than 80 % of the occupied
// time has readings.
QString coverageText(const Report& report);

} // namespace report
