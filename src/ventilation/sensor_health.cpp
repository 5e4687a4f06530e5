#include "ventilation/sensor_health.h"

#include "records/reading.h"
#include "ventilation/calendar.h"
#include "ventilation/outdoor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ventilation {

namespace {

std::vector<WeeklyBaseline> weeklyBaselines(const Series& series)
{
    std::vector<WeeklyBaseline> weeks;
    for (const PeriodMinimum& m : emptyPeriodMinima(series)) {
        const std::int64_t week = weekStart(m.periodStart);
        if (weeks.empty() || weeks.back().weekStart != week)
            weeks.push_back({week, m.ppm});
        else
            weeks.back().ppm = std::min(weeks.back().ppm, m.ppm);
    }
    return weeks;
}

// The slope of the weekly baselines per month, least squares.
std::optional<double> trendPerMonth(const std::vector<WeeklyBaseline>& weeks)
{
    if (weeks.size() < 3)
        return std::nullopt;
    const double t0 = static_cast<double>(weeks.front().weekStart);
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const WeeklyBaseline& w : weeks) {
        const double x = (static_cast<double>(w.weekStart) - t0) / kMonthS;
        n += 1;
        sx += x;
        sy += w.ppm;
        sxx += x * x;
        sxy += x * w.ppm;
    }
    const double d = sxx - sx * sx / n;
    if (d <= 0)
        return std::nullopt;
    return (sxy - sx * sy / n) / d;
}

} // namespace

BaselineHealth baselineHealth(const Series& series, double outdoorPpm)
{
    BaselineHealth h;
    h.weeks = weeklyBaselines(series);
    h.ppmPerMonth = trendPerMonth(h.weeks);
    char text[160];
    for (const WeeklyBaseline& w : h.weeks) {
        if (w.ppm < outdoorPpm - kBaselineTolerancePpm) {
            std::snprintf(text, sizeof text, "the baseline of the week from %s is %.0f ppm, below outdoor (%.0f ppm)",
                          timeText(w.weekStart).c_str(), w.ppm, outdoorPpm);
            h.flag = kCalibrationFlag;
            h.reason = text;
            return h;
        }
    }
    if (h.ppmPerMonth && std::fabs(*h.ppmPerMonth) > kBaselineTolerancePpm) {
        std::snprintf(text, sizeof text, "the baseline %s by %.0f ppm a month", *h.ppmPerMonth > 0 ? "rises" : "falls",
                      std::fabs(*h.ppmPerMonth));
        h.flag = kCalibrationFlag;
        h.reason = text;
    }
    return h;
}

SideBySide sideBySide(const Series& a, const Series& b)
{
    SideBySide s;
    const auto& ra = a.readings;
    const auto& rb = b.readings;
    const std::int64_t half = std::max(1, std::min(a.intervalS, b.intervalS) / 2);
    double sum = 0, sumSq = 0, level = 0;
    std::size_t j = 0;
    for (const Reading& x : ra) {
        while (j < rb.size() && rb[j].t < x.t - half)
            ++j;
        if (j >= rb.size())
            break;
        if (rb[j].t > x.t + half || isErrorReading(x.co2) || isErrorReading(rb[j].co2))
            continue;
        const double d = x.co2 - rb[j].co2;
        sum += d;
        sumSq += d * d;
        level += (x.co2 + rb[j].co2) / 2;
        ++s.pairs;
    }
    if (s.pairs == 0)
        return s;
    const double n = s.pairs;
    s.meanDifferencePpm = sum / n;
    s.spreadPpm = s.pairs > 1 ? std::sqrt(std::max(0.0, (sumSq - sum * sum / n) / (n - 1))) : 0;
    s.allowedPpm = kAccuracyPpm + kAccuracyShare * (level / n);
    s.flagged = std::fabs(s.meanDifferencePpm) > s.allowedPpm;
    return s;
}

} // namespace ventilation
