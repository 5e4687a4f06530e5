#include "report/trace.h"

#include <algorithm>

#include "records/reading.h"

namespace report {

namespace {

double channelValue(const Reading& r, std::size_t channel)
{
    return channel == 0 ? r.temperature : (channel == 1 ? r.co2 : r.humidity);
}

// A reading stands for its own download's interval; one without (0) for the
// interval given for the whole.
std::int64_t secondsOf(const Reading& r, std::int64_t interval)
{
    return r.interval > 0 ? static_cast<std::int64_t>(r.interval) : interval;
}

} // namespace

Trace traceOf(const std::vector<Reading>& rows, std::size_t channel, std::int64_t from, std::int64_t to,
              std::int64_t interval, std::size_t columns)
{
    const auto first =
        std::lower_bound(rows.begin(), rows.end(), from, [](const Reading& r, std::int64_t t) { return r.clock < t; });
    const auto last =
        std::lower_bound(first, rows.end(), to, [](const Reading& r, std::int64_t t) { return r.clock < t; });
    const auto valid = static_cast<std::size_t>(
        std::count_if(first, last, [channel](const Reading& r) { return !isErrorReading(channelValue(r, channel)); }));
    Trace trace;
    trace.banded = valid > std::max<std::size_t>(columns, 1);
    const auto nColumns = static_cast<std::int64_t>(std::max<std::size_t>(columns, 1));
    const std::int64_t columnSeconds = std::max<std::int64_t>(1, (to - from + nColumns - 1) / nColumns);
    trace.points.reserve(trace.banded ? columns : valid);
    std::int64_t column = -1;
    bool previousValid = false;
    std::int64_t previousClock = 0;
    std::int64_t previousSeconds = interval;
    for (auto it = first; it != last; ++it) {
        const auto value = static_cast<float>(channelValue(*it, channel));
        const bool ok = !isErrorReading(channelValue(*it, channel));
        const bool joined =
            previousValid && ok && 2 * (static_cast<std::int64_t>(it->clock) - previousClock) <= 3 * previousSeconds;
        previousValid = ok;
        previousClock = it->clock;
        previousSeconds = secondsOf(*it, interval);
        if (!ok)
            continue;
        if (!trace.banded) {
            // At the middle of the time the reading stands for.
            trace.points.push_back({it->clock + previousSeconds / 2, value, value, joined});
            continue;
        }
        const std::int64_t c = (it->clock - from) / columnSeconds;
        if (c != column) {
            column = c;
            const std::int64_t middle = std::min(to, from + c * columnSeconds + columnSeconds / 2);
            trace.points.push_back({middle, value, value, joined});
            continue;
        }
        TracePoint& p = trace.points.back();
        p.low = std::min(p.low, value);
        p.high = std::max(p.high, value);
    }
    return trace;
}

} // namespace report
