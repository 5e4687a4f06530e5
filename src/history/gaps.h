// Gaps in a logger's history: two readings further apart than 1.5 times the
// interval the later one was recorded at (the archive's --list counts them by
// the same rule). The chart's lines break there, so that a week the logger
// was away is not drawn as a straight line across it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/buckets.h"
#include "history/samples.h"

namespace history {

struct Gap {
    std::uint32_t start = 0; // clock of the reading before it
    std::uint32_t end = 0;   // clock of the reading after it
    std::uint32_t length() const { return end - start; }
};

// True when the step from `before` to `after` is a gap.
bool isGap(const Sample& before, const Sample& after);

// The gaps between readings given oldest first.
std::vector<Gap> findGaps(const std::vector<Sample>& samples);

// "3 d 04:10:00", "02:30:00": a length for the gap list and the overlay's offset.
std::string durationText(std::int64_t seconds);

// A channel as a line for the chart: x and y with NaN where the line breaks.
struct Line {
    std::vector<double> x;
    std::vector<double> y;
};

// A channel of readings: error points are left out of the line (they are
// markers), and a gap breaks it.
Line lineOfSamples(const std::vector<Sample>& samples, int channel);
// Error points of a channel, drawn at the last good value before them (the
// first good one after, for a leading run), as the main chart does.
Line errorMarkers(const std::vector<Sample>& samples, int channel);

// The mean, min or max of a channel over buckets, at the middle of each
// bucket; the line breaks where a bucket is missing or holds no good
// reading of the channel.
enum class BandPart { Min, Mean, Max };
Line lineOfBuckets(const std::vector<Bucket>& buckets, int channel, BandPart part);

} // namespace history
