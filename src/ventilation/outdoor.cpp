#include "ventilation/outdoor.h"

#include "records/reading.h"
#include "ventilation/calendar.h"

#include <algorithm>

namespace ventilation {

namespace {

// The lowest mean of the readings [first, last) over a half-hour window
// (the whole run when it is shorter): a running window over the readings,
// taken every intervalS seconds.
double lowestWindowMean(const std::vector<Reading>& rs, std::size_t first, std::size_t last, int intervalS)
{
    double best = 1e300;
    double sum = 0;
    std::size_t begin = first;
    std::size_t count = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (isErrorReading(rs[i].co2))
            continue;
        sum += rs[i].co2;
        ++count;
        while (rs[i].t - rs[begin].t >= kMinimumWindowS) {
            if (!isErrorReading(rs[begin].co2)) {
                sum -= rs[begin].co2;
                --count;
            }
            ++begin;
        }
        if (rs[i].t - rs[begin].t + intervalS >= kMinimumWindowS && count > 0)
            best = std::min(best, sum / static_cast<double>(count));
    }
    if (best > 1e299 && count > 0)
        best = sum / static_cast<double>(count);
    return best;
}

} // namespace

std::vector<PeriodMinimum> emptyPeriodMinima(const Series& series)
{
    std::vector<PeriodMinimum> minima;
    const auto& rs = series.readings;
    std::size_t i = 0;
    while (i < rs.size()) {
        const std::int64_t period = emptyPeriodStart(rs[i].t);
        std::size_t j = i + 1;
        while (j < rs.size() && emptyPeriodStart(rs[j].t) == period)
            ++j;
        if (period >= 0) {
            const double low = lowestWindowMean(rs, i, j, series.intervalS);
            if (low < 1e299)
                minima.push_back({period, low});
        }
        i = j;
    }
    return minima;
}

OutdoorLevel outdoorLevel(const Series& series, const RoomFacts& room, const std::vector<Mark>& marks)
{
    if (room.outdoorSettingPpm)
        return {*room.outdoorSettingPpm, OutdoorSource::Setting};
    for (const Mark& m : marks)
        if (m.outdoorPpm)
            return {*m.outdoorPpm, OutdoorSource::Note};
    const auto minima = emptyPeriodMinima(series);
    if (minima.empty())
        return {kAssumedOutdoorPpm, OutdoorSource::Assumed};
    const auto lowest =
        std::min_element(minima.begin(), minima.end(), [](const auto& a, const auto& b) { return a.ppm < b.ppm; });
    return {lowest->ppm, OutdoorSource::Estimated};
}

const char* outdoorSourceText(OutdoorSource source)
{
    switch (source) {
    case OutdoorSource::Setting: return "setting";
    case OutdoorSource::Note: return "note";
    case OutdoorSource::Estimated: return "estimated";
    case OutdoorSource::Assumed: break;
    }
    return "assumed";
}

} // namespace ventilation
