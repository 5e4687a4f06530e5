#include "history/readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "archive/local_time.h"
#include "records/reading.h"

namespace history {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kNames[kChannels] = {"Temperature", "CO2", "Humidity"};
const char* const kUnits[kChannels] = {"\u00b0C", "ppm", "%"};
const int kDecimals[kChannels] = {1, 0, 1};

std::string valueText(double v, int channel)
{
    if (std::isnan(v))
        return "-";
    if (isErrorReading(v)) {
        char e[8];
        formatErrorText(v, e, sizeof e);
        return e;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", kDecimals[channel], v);
    return text;
}

} // namespace

std::string clockText(std::uint32_t clock)
{
    const std::time_t t = static_cast<std::time_t>(archive::wallSeconds(clock));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

Readout readoutOfSample(const std::vector<Sample>& samples, std::size_t index)
{
    const Sample& s = samples[std::min(index, samples.size() - 1)];
    Readout r;
    r.index = std::min(index, samples.size() - 1);
    r.start = r.end = s.clock;
    r.mean = s.value;
    r.min.fill(kNaN);
    r.max.fill(kNaN);
    return r;
}

Readout readoutOfBucket(const std::vector<Bucket>& buckets, std::size_t index)
{
    const Bucket& b = buckets[std::min(index, buckets.size() - 1)];
    Readout r;
    r.band = true;
    r.index = std::min(index, buckets.size() - 1);
    r.start = b.start;
    r.end = b.start + (b.width - 1);
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        r.min[i] = b.count[i] > 0 ? b.min[i] : kNaN;
        r.max[i] = b.count[i] > 0 ? b.max[i] : kNaN;
        r.mean[i] = b.mean(c);
    }
    return r;
}

std::optional<Readout> readoutAtSample(const std::vector<Sample>& samples, double x, double reach)
{
    if (samples.empty())
        return std::nullopt;
    const auto it = std::lower_bound(samples.begin(), samples.end(), x,
                                     [](const Sample& s, double v) { return chartX(s.clock) < v; });
    const std::size_t hi = static_cast<std::size_t>(it - samples.begin());
    // The one before when x lies past the last, or nearer to it than to the one after.
    std::size_t best = hi;
    if (hi == samples.size() || (hi > 0 && x - chartX(samples[hi - 1].clock) <= chartX(samples[hi].clock) - x))
        best = hi - 1;
    if (std::abs(chartX(samples[best].clock) - x) > reach)
        return std::nullopt;
    return readoutOfSample(samples, best);
}

std::optional<Readout> readoutAtBucket(const std::vector<Bucket>& buckets, double x, double reach)
{
    if (buckets.empty())
        return std::nullopt;
    // The first bucket that ends after x.
    const auto it = std::lower_bound(buckets.begin(), buckets.end(), x,
                                     [](const Bucket& b, double v) { return chartX(b.start) + b.width <= v; });
    std::size_t i = static_cast<std::size_t>(it - buckets.begin());
    auto distance = [&](std::size_t k) {
        const double lo = chartX(buckets[k].start), hi = lo + buckets[k].width;
        return x < lo ? lo - x : x >= hi ? x - hi : 0.0;
    };
    if (i == buckets.size() || (i > 0 && distance(i - 1) < distance(i)))
        i = i == 0 ? 0 : i - 1;
    if (distance(i) > reach)
        return std::nullopt;
    return readoutOfBucket(buckets, i);
}

std::string readoutText(const Readout& r)
{
    std::string text = r.band ? clockText(r.start) + " - " + clockText(r.end).substr(11) : clockText(r.start);
    if (r.band && r.end - r.start >= 86400 - 1)
        text = clockText(r.start).substr(0, 16) + " - " + clockText(r.end).substr(0, 16);
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        text += '\n';
        text += kNames[c];
        text += "  ";
        if (r.band)
            text += "min " + valueText(r.min[i], c) + "  mean " + valueText(r.mean[i], c) + "  max " +
                    valueText(r.max[i], c);
        else
            text += valueText(r.mean[i], c);
        text += ' ';
        text += kUnits[c];
    }
    return text;
}

} // namespace history
