/*
 * Chooses how coarsely a chart is drawn at a given zoom and folds summaries or readings into time
 * buckets of one width. levelFor picks the source, spanOf gives the seconds of one of its
 * summaries, and bucketWidth turns that span and the zoom into the width the two folding functions
 * take. Both send accepted values through a Folder, which creates a bucket on first use, and fold,
 * which merges into it; take then hands the buckets over by ascending start. Nothing is kept
 * between calls.
 */
#include "history/buckets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "records/reading.h"

namespace history {

// Sum and count are both added up over all merged rows, so a bucket of several summaries gives the
// mean of its readings, not a mean of means.
double Bucket::mean(int channel) const
{
    const auto c = static_cast<std::size_t>(channel);
    return count[c] > 0 ? sum[c] / static_cast<double>(count[c]) : std::numeric_limits<double>::quiet_NaN();
}

// With a 60 s interval, 100 s per pixel gives Readings, 300 ReadingBands, 600 Hourly and 14400
// Daily. The tests run in this order because a daily zoom would also pass the hourly test.
Level levelFor(double secondsPerPixel, int intervalSeconds)
{
    if (secondsPerPixel < 3.0 * std::max(intervalSeconds, 1))
        return Level::Readings;
    if (secondsPerPixel >= 86400.0 / 6)
        return Level::Daily;
    // A logger read every few seconds would bring a million readings for a
    // week of bands: past a hundred a pixel, the hourly summaries serve.
    if (secondsPerPixel >= 3600.0 / 6 || secondsPerPixel >= 100.0 * std::max(intervalSeconds, 1))
        return Level::Hourly;
    return Level::ReadingBands;
}

std::uint32_t spanOf(Level level)
{
    switch (level) {
    case Level::Daily: return 86400;
    case Level::Hourly: return 3600;
    default: return 0;
    }
}

std::uint32_t bucketWidth(double secondsPerPixel, std::uint32_t span)
{
    if (span == 0) {
        // Readings folded per pixel column: a width the clock reads at a
        // glance, so that a bucket runs from 11:00 to 11:10, not to 11:08:13.
        for (std::uint32_t nice : {1u, 2u, 5u, 10u, 15u, 20u, 30u, 60u, 120u, 300u, 600u, 900u, 1200u, 1800u, 3600u})
            if (nice >= secondsPerPixel - 1e-9)
                return nice;
    }
    // A span of 0 gets here only past an hour per pixel and then counts in whole seconds. With
    // span 3600 and 5000 s per pixel, two units give 7200.
    const double unit = std::max<std::uint32_t>(span, 1);
    // The small subtraction keeps a quotient that is whole but for rounding from being raised by
    // one unit.
    const double units = std::max(1.0, std::ceil(secondsPerPixel / unit - 1e-9));
    // Capped before the cast, as converting a double outside the range of the integer is
    // undefined.
    const double w = std::min(units * unit, 4294967295.0);
    return static_cast<std::uint32_t>(w);
}

namespace {

// Buckets by their start, filled as values come.
class Folder {
public:
    explicit Folder(std::uint32_t width) : width_(std::max<std::uint32_t>(width, 1)) {}

    Bucket& at(std::uint32_t clock)
    {
        // Rounds down to a multiple of the width: clock 4000 at width 600 falls into the bucket
        // starting at 3600.
        const std::uint32_t start = clock - clock % width_;
        // Values in time order mostly hit the same bucket again, which saves the map lookup. The
        // pointer stays valid because map nodes do not move on insertion.
        if (last_ && last_->start == start)
            return *last_;
        auto [it, made] = buckets_.try_emplace(start);
        if (made) {
            it->second.start = start;
            it->second.width = width_;
            // Infinities let the first folded value replace both bounds.
            it->second.min.fill(std::numeric_limits<double>::infinity());
            it->second.max.fill(-std::numeric_limits<double>::infinity());
        }
        last_ = &it->second;
        return it->second;
    }

    std::vector<Bucket> take()
    {
        std::vector<Bucket> out;
        out.reserve(buckets_.size());
        for (auto& [start, b] : buckets_) {
            for (int c = 0; c < kChannels; ++c) {
                const auto i = static_cast<std::size_t>(c);
                // Nothing was folded into this channel, so its bounds are still infinite; NaN
                // marks them as absent.
                if (b.count[i] == 0) {
                    b.min[i] = std::numeric_limits<double>::quiet_NaN();
                    b.max[i] = std::numeric_limits<double>::quiet_NaN();
                }
            }
            out.push_back(b);
        }
        return out;
    }

private:
    std::uint32_t width_;
    std::map<std::uint32_t, Bucket> buckets_;
    Bucket* last_ = nullptr;
};

void fold(Bucket& b, std::size_t c, double min, double max, double sum, std::int64_t count)
{
    b.min[c] = std::min(b.min[c], min);
    b.max[c] = std::max(b.max[c], max);
    b.sum[c] += sum;
    b.count[c] += count;
}

} // namespace

std::vector<Bucket> bucketsOfSummaries(const std::vector<archive::Summary>& rows, std::uint32_t from, std::uint32_t to,
                                       std::uint32_t width)
{
    Folder folder(width);
    for (const archive::Summary& s : rows) {
        if (s.start < from || s.start > to || s.count <= 0)
            continue;
        const auto c = static_cast<std::size_t>(s.channel);
        // A negative channel became a huge number in the cast, so this one test rejects both ends.
        if (c >= static_cast<std::size_t>(kChannels))
            continue;
        fold(folder.at(s.start), c, s.min, s.max, s.sum, s.count);
    }
    return folder.take();
}

std::vector<Bucket> bucketsOfSamples(const std::vector<Sample>& samples, std::uint32_t from, std::uint32_t to,
                                     std::uint32_t width)
{
    Folder folder(width);
    for (const Sample& s : samples) {
        if (s.clock < from || s.clock > to)
            continue;
        // Fetched before the error test, so a bucket of nothing but error points exists too, with
        // a count of zero.
        Bucket& b = folder.at(s.clock);
        for (std::size_t c = 0; c < static_cast<std::size_t>(kChannels); ++c) {
            const double v = s.value[c];
            if (isErrorReading(v))
                ++b.errors[c];
            else
                fold(b, c, v, v, v, 1);
        }
    }
    return folder.take();
}

} // namespace history
