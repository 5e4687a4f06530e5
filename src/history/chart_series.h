// The graphs of one history on the History window's chart (the view's, and
// the overlay's), shared by the window's files that build, draw and read them.
#pragma once

#include <array>
#include <vector>

#include "history/band_plot.h"
#include "history/buckets.h"
#include "history/gaps.h"
#include "history/samples.h"

class QCPGraph;

namespace history {

// The channels' names as the chart, its legend and the Show boxes say them.
inline constexpr const char* kChannelNames[kChannels] = {"Temperature", "CO2", "Humidity"};

// Per channel the band (min..max per bucket), the mean or reading line and
// the error markers, with what they were drawn from.
struct ChartSeries {
    std::array<BandPlot*, kChannels> band{};
    std::array<QCPGraph*, kChannels> line{};
    std::array<QCPGraph*, kChannels> errors{};
    std::array<Line, kChannels> shown; // the lines as drawn, before any shift
    Line co2High;                      // the top of the CO2 band
    std::vector<Bucket> buckets;
    std::vector<Sample> samples;
    bool complete = false;

    void clear();
};

} // namespace history
