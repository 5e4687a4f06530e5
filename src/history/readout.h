// What the History window says at one instant: the three values of the
// reading there, or at band level the min, mean and max of the bucket.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/buckets.h"
#include "history/samples.h"

namespace history {

struct Readout {
    bool band = false;
    std::size_t index = 0;                // of the bucket or the reading, for stepping
    std::uint32_t start = 0;              // the reading's clock, or the bucket's first second
    std::uint32_t end = 0;                // the bucket's last second; the reading's clock
    std::array<double, kChannels> min{};  // NaN where the bucket holds no good reading
    std::array<double, kChannels> mean{}; // for a reading: its values (error points as stored)
    std::array<double, kChannels> max{};
};

// The reading nearest to x, when one lies within `reach` seconds.
std::optional<Readout> readoutAtSample(const std::vector<Sample>& samples, double x, double reach);
// The bucket that holds x, else the nearest within `reach` seconds.
std::optional<Readout> readoutAtBucket(const std::vector<Bucket>& buckets, double x, double reach);

// The reading or bucket `step` places on from `index` (clipped to the ends).
Readout readoutOfSample(const std::vector<Sample>& samples, std::size_t index);
Readout readoutOfBucket(const std::vector<Bucket>& buckets, std::size_t index);

// The readout as lines for the label: the time (or the bucket's from - to),
// then one line per channel ("CO2  612 ppm", "CO2  min 400  mean 612  max 1450 ppm").
std::string readoutText(const Readout& readout);

// Wall-clock text of a logger clock value: "2026-03-29 02:30:00".
std::string clockText(std::uint32_t clock);

} // namespace history
