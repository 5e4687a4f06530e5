#include "history/limits.h"

#include <algorithm>
#include <cmath>

namespace history {

std::vector<Above> timeAbove(const Line& line, double limit)
{
    std::vector<Above> spans;
    bool inside = false;
    Above current;
    const std::size_t n = std::min(line.x.size(), line.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = line.x[i], y = line.y[i];
        if (std::isnan(y)) {
            if (inside) {
                spans.push_back(current);
                inside = false;
            }
            continue;
        }
        const bool hasPrevious = i > 0 && !std::isnan(line.y[i - 1]);
        const bool above = y > limit;
        if (above && !inside) {
            current.from = x;
            if (hasPrevious) {
                const double x0 = line.x[i - 1], y0 = line.y[i - 1];
                current.from = x0 + (x - x0) * (limit - y0) / (y - y0);
            }
            current.to = x;
            inside = true;
        } else if (above) {
            current.to = x;
        } else if (inside) {
            const double x0 = line.x[i - 1], y0 = line.y[i - 1];
            current.to = x0 + (x - x0) * (y0 - limit) / (y0 - y);
            spans.push_back(current);
            inside = false;
        }
    }
    if (inside)
        spans.push_back(current);
    return spans;
}

double secondsAbove(const std::vector<Above>& spans, double from, double to)
{
    double total = 0;
    for (const Above& a : spans) {
        const double lo = std::max(a.from, from), hi = std::min(a.to, to);
        if (hi > lo)
            total += hi - lo;
    }
    return total;
}

HistoryOptions& options()
{
    static HistoryOptions settings;
    return settings;
}

} // namespace history
