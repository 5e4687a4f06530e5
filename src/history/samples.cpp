#include "history/samples.h"

#include <cmath>

#include "records/reading.h"

namespace history {

Sample sampleOf(const archive::StoredPoint& point)
{
    Sample s;
    s.clock = point.clock;
    s.interval = point.intervalSeconds;
    s.value = {point.temperature, point.co2, point.humidity};
    s.value[kTemperature] = temperatureInUnit(point.temperature, point.unit, 'C');
    return s;
}

std::vector<Sample> samplesOf(const std::vector<archive::StoredPoint>& points)
{
    std::vector<Sample> out;
    out.reserve(points.size());
    for (const archive::StoredPoint& p : points)
        out.push_back(sampleOf(p));
    return out;
}

std::uint32_t clockOfX(double x)
{
    const double c = std::floor(x - static_cast<double>(archive::wallSeconds(0)));
    if (!(c > 0))
        return 0;
    if (c >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<std::uint32_t>(c);
}

} // namespace history
