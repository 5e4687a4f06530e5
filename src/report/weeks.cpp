#include "report/weeks.h"

#include <algorithm>

#include "report/calendar.h"
#include "report/verdict.h"

namespace report {

bool isLongRange(const Report& r) { return r.to - r.from > 14 * kSecondsPerDay; }

std::vector<WeekFigures> weeksOf(const Report& r)
{
    std::vector<WeekFigures> weeks;
    std::vector<std::int64_t> sums;
    std::vector<long> valid;
    for (const DayFigures& d : r.days) {
        const std::int64_t monday = d.day - weekdayOfDay(d.day);
        if (weeks.empty() || weeks.back().monday != monday) {
            weeks.push_back(WeekFigures{});
            weeks.back().monday = monday;
            weeks.back().aboveSeconds.assign(r.limits.size(), 0);
            sums.push_back(0);
            valid.push_back(0);
        }
        WeekFigures& w = weeks.back();
        ++w.days;
        w.goodDays += dayGood(d, r.settings) ? 1 : 0;
        w.occupiedSeconds += d.occupiedSeconds;
        for (std::size_t k = 0; k < w.aboveSeconds.size() && k < d.aboveSeconds.size(); ++k)
            w.aboveSeconds[k] += d.aboveSeconds[k];
        const ChannelStats& co2 = d.channel[kCo2];
        if (co2.max)
            w.co2Max = std::max(w.co2Max.value_or(*co2.max), *co2.max);
        sums.back() += co2.sumUnits;
        valid.back() += co2.valid;
    }
    for (std::size_t i = 0; i < weeks.size(); ++i)
        if (valid[i] > 0) {
            // CO2 in whole ppm: the mean at tenths, halves away from zero
            // (the sum is never negative).
            const std::int64_t tenths = (20 * sums[i] + valid[i]) / (2 * valid[i]);
            weeks[i].co2Mean = static_cast<double>(tenths) / 10.0;
        }
    return weeks;
}

} // namespace report
