// The bands of a zoomed-out chart: the readings of each bucket of time (a
// pixel column or wider) folded into min, max, sum and count per channel,
// from the archive's hourly or daily summaries or from readings. Buckets are
// aligned to multiples of their width on the logger's clock, so that a pan
// moves them whole and the bands do not shimmer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/types.h"
#include "history/samples.h"

namespace history {

struct Bucket {
    std::uint32_t start = 0; // clock value of its first second
    std::uint32_t width = 0; // seconds
    std::array<double, kChannels> min{};
    std::array<double, kChannels> max{};
    std::array<double, kChannels> sum{};
    std::array<std::int64_t, kChannels> count{};  // readings that are no error point
    std::array<std::int64_t, kChannels> errors{}; // error points (readings only: summaries leave them out)

    // The mean of a channel; NaN when the bucket holds no good reading of it.
    double mean(int channel) const;
};

// What the chart is drawn from at a zoom.
enum class Level {
    Readings,     // every reading, error points as red markers
    ReadingBands, // readings folded per pixel column (too many to draw, too few for hourly summaries)
    Hourly,       // the archive's hourly summaries
    Daily,        // the archive's daily summaries
};

// The level for a zoom of `secondsPerPixel` on a logger read every
// `intervalSeconds`: readings while fewer than three fall on a pixel; past
// that, bands: of the archive's summaries once an hour (a day) is at most six
// pixels wide or more than a hundred readings fall on a pixel, else of the
// readings.
Level levelFor(double secondsPerPixel, int intervalSeconds);

// The seconds of one summary of the level (0 for the readings' levels).
std::uint32_t spanOf(Level level);

// The width of the buckets, not narrower than a pixel: the smallest multiple
// of `span`, or for readings (span 0) the smallest of 1, 2, 5, 10, 15, 20, 30
// seconds, 1, 2, 5, 10, 15, 20, 30 minutes and an hour that is wide enough.
std::uint32_t bucketWidth(double secondsPerPixel, std::uint32_t span);

// The non-empty buckets of [from, to] in order. A summary goes whole into
// the bucket of its start; a reading into the bucket of its clock value.
std::vector<Bucket> bucketsOfSummaries(const std::vector<archive::Summary>& rows, std::uint32_t from, std::uint32_t to,
                                       std::uint32_t width);
std::vector<Bucket> bucketsOfSamples(const std::vector<Sample>& samples, std::uint32_t from, std::uint32_t to,
                                     std::uint32_t width);

} // namespace history
