#include "report/coverage.h"

#include <algorithm>

#include "report/calendar.h"

namespace report {

Coverage coverageOf(const std::vector<Reading>& rows, std::int64_t from, std::int64_t to,
                    const ReportSettings& settings)
{
    Coverage c;
    const auto hours = [](std::int64_t seconds) { return static_cast<double>(seconds) / 3600.0; };
    const std::int64_t occupied = openSeconds(settings, from, to);
    std::int64_t before = 0, after = 0, gaps = 0;
    if (!rows.empty()) {
        before = openSeconds(settings, from, std::min<std::int64_t>(to, rows.front().clock));
        const std::int64_t lastEnd = static_cast<std::int64_t>(rows.back().clock) + intervalOf(rows.back());
        after = openSeconds(settings, std::max(from, lastEnd), to);
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (gapBetween(rows[i - 1], rows[i]))
                gaps += openSeconds(settings, rows[i - 1].clock + intervalOf(rows[i - 1]), rows[i].clock);
    } else {
        before = occupied;
    }
    c.occupiedHours = hours(occupied);
    c.beforeFirstHours = hours(before);
    c.afterLastHours = hours(after);
    c.gapHours = hours(gaps);
    const std::int64_t without = std::min(occupied, before + after + gaps);
    c.withoutReadingsHours = hours(without);
    c.withReadingsHours = hours(occupied - without);
    c.closedHours = hours(closedSeconds(settings, from, to));
    if (to > from)
        c.closedDays = settings.closed.daysIn(from / kSecondsPerDay, (to - 1) / kSecondsPerDay + 1);
    return c;
}

} // namespace report
