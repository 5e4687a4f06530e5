// The days a building is closed (holidays, a school's breaks): they are no
// one's occupied time, whatever the weekly calendar says.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/parsed.h"

namespace report {

class ClosedDays {
public:
    // "2024-10-28..2024-11-01, 2024-12-24": dates and ranges of dates (both
    // ends included) separated by ','; empty for none.
    static Parsed<ClosedDays> parse(const std::string& text);

    // The normal text form: ranges in order, merged where they touch.
    std::string text() const;
    bool empty() const { return ranges_.empty(); }
    // Whether the logger day (0 = 2000-01-01) is a closed one.
    bool contains(std::int64_t day) const;
    // The closed days that lie in [fromDay, toDay), in order.
    std::vector<std::int64_t> daysIn(std::int64_t fromDay, std::int64_t toDay) const;
    const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges() const { return ranges_; }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges_; // first and last day, in order, apart
};

} // namespace report
