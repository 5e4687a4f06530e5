/*
 * Turns readings and buckets into chart lines that break where data is absent, lists the gaps and
 * formats their lengths. isGap is the one rule for readings, shared by findGaps and lineOfSamples,
 * while lineOfBuckets compares the starts and widths of neighbours. A break is a NaN point put
 * between two others. Input must be oldest first, since elements are compared with the one before.
 */
#include "history/gaps.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "records/reading.h"

namespace history {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

bool isGap(const Sample& before, const Sample& after)
{
    // Equal or backward clocks are no gap; without this test the unsigned difference below would
    // wrap to a huge step.
    if (after.interval <= 0 || after.clock <= before.clock)
        return false;
    // At an interval of 60 s a step of 90 s is no gap and one of 91 s is.
    return static_cast<double>(after.clock - before.clock) > 1.5 * after.interval;
}

std::vector<Gap> findGaps(const std::vector<Sample>& samples)
{
    std::vector<Gap> gaps;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (isGap(samples[i - 1], samples[i]))
            gaps.push_back({samples[i - 1].clock, samples[i].clock});
    return gaps;
}

std::string durationText(std::int64_t seconds)
{
    // The sign is split off so that the divisions work on a positive number: -9000 gives
    // "-02:30:00".
    const char* sign = seconds < 0 ? "-" : "";
    const std::int64_t s = seconds < 0 ? -seconds : seconds;
    char text[48];
    const long long days = s / 86400, h = s % 86400 / 3600, m = s % 3600 / 60, sec = s % 60;
    if (days > 0)
        std::snprintf(text, sizeof text, "%s%lld d %02lld:%02lld:%02lld", sign, days, h, m, sec);
    else
        std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", sign, h, m, sec);
    return text;
}

Line lineOfSamples(const std::vector<Sample>& samples, int channel)
{
    const auto c = static_cast<std::size_t>(channel);
    Line line;
    line.x.reserve(samples.size());
    line.y.reserve(samples.size());
    // An error point is a reading for the gap rule (the logger was there),
    // so a run of failures between good readings leaves the line whole.
    const Sample* previous = nullptr;
    for (const Sample& s : samples) {
        if (previous && isGap(*previous, s) && !line.x.empty()) {
            // One second after the last reading keeps x ascending, which setLine promises to the
            // graph. Leading error points add no break, as the line is still empty then.
            line.x.push_back(chartX(previous->clock) + 1);
            line.y.push_back(kNaN);
        }
        previous = &s;
        if (isErrorReading(s.value[c]))
            continue;
        line.x.push_back(chartX(s.clock));
        line.y.push_back(s.value[c]);
    }
    return line;
}

Line errorMarkers(const std::vector<Sample>& samples, int channel)
{
    const auto c = static_cast<std::size_t>(channel);
    Line markers;
    // Stays NaN when the channel has no good reading at all; the markers then have no height.
    double height = kNaN;
    for (const Sample& s : samples)
        if (!isErrorReading(s.value[c])) {
            height = s.value[c];
            break;
        }
    for (const Sample& s : samples) {
        if (!isErrorReading(s.value[c])) {
            height = s.value[c];
            continue;
        }
        markers.x.push_back(chartX(s.clock));
        markers.y.push_back(height);
    }
    return markers;
}

Line lineOfBuckets(const std::vector<Bucket>& buckets, int channel, BandPart part)
{
    const auto c = static_cast<std::size_t>(channel);
    Line line;
    line.x.reserve(buckets.size() + 8);
    line.y.reserve(buckets.size() + 8);
    const Bucket* previous = nullptr;
    for (const Bucket& b : buckets) {
        // At width 600, starts 0 and 600 touch, while 0 and 1200 leave a hole and get a break at
        // 600.
        if (previous && b.start - previous->start > previous->width) {
            line.x.push_back(chartX(previous->start + previous->width));
            line.y.push_back(kNaN);
        }
        const double v = part == BandPart::Mean ? b.mean(channel) : part == BandPart::Min ? b.min[c] : b.max[c];
        line.x.push_back(chartX(b.start) + b.width / 2.0);
        // A bucket of error points alone keeps its place in x but breaks the line.
        line.y.push_back(b.count[c] > 0 ? v : kNaN);
        previous = &b;
    }
    return line;
}

} // namespace history
