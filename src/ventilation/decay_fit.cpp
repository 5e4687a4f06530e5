#include "ventilation/decay_fit.h"

#include "records/reading.h"
#include "ventilation/student_t.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ventilation {

namespace {

// A straight line through (x, y) by least squares: slope, R² and the
// slope's standard error. The noise of ln(C - C_out) grows as the excess
// falls (a few ppm on 1000 ppm, the same few on 100), so the classical error
// alone is too small at the tail: the larger of it and the error that holds
// whatever the noise's spread (MacKinnon and White's HC3) is taken.
struct Line {
    double slope = 0;
    double intercept = 0;
    double r2 = 0;
    double se = 0;
};

Line fitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    Line line;
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0)
        return line;
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    double sse = 0, robust = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double e = y[i] - my - line.slope * (x[i] - mx);
        const double dx = x[i] - mx;
        const double leverage = 1 / n + dx * dx / sxx;
        sse += e * e;
        robust += dx * dx * e * e / ((1 - leverage) * (1 - leverage));
    }
    line.r2 = syy > 0 ? 1 - sse / syy : 0;
    const double classical = sse / (n - 2) / sxx;
    line.se = std::sqrt(std::max(classical, robust / (sxx * sxx)));
    return line;
}

bool usable(const Reading& r, double outdoorPpm)
{
    return !isErrorReading(r.co2) && r.co2 - outdoorPpm >= kFitFloorExcessPpm;
}

void applyRules(DecayFit& fit)
{
    if (fit.readings < kMinDecayReadings)
        fit.refused = kRefusedReadings;
    else if (fit.excessPpm < kMinStartExcessPpm)
        fit.refused = kRefusedExcess;
    else if (!(fit.ach > 0))
        fit.refused = kRefusedNotFalling;
    else if (fit.r2 < kMinR2)
        fit.refused = kRefusedR2;
}

} // namespace

DecayFit fitDecay(const Series& series, std::size_t first, std::size_t last, double outdoorPpm, DecayTrigger trigger)
{
    DecayFit fit;
    fit.trigger = trigger;
    fit.outdoorPpm = outdoorPpm;
    const auto& rs = series.readings;
    if (rs.empty() || first > last || last >= rs.size()) {
        fit.refused = kRefusedReadings;
        return fit;
    }
    fit.start = rs[first].t;
    fit.end = rs[last].t;
    // The start excess is the first measurement's: a chosen stretch may
    // begin on an error point.
    std::size_t measured = first;
    while (measured < last && isErrorReading(rs[measured].co2))
        ++measured;
    fit.excessPpm = isErrorReading(rs[measured].co2) ? 0 : rs[measured].co2 - outdoorPpm;
    std::vector<double> hours;
    std::vector<double> logs;
    for (std::size_t i = first; i <= last; ++i) {
        if (!usable(rs[i], outdoorPpm))
            continue;
        hours.push_back(static_cast<double>(rs[i].t - fit.start) / 3600.0);
        logs.push_back(std::log(rs[i].co2 - outdoorPpm));
    }
    fit.readings = static_cast<int>(hours.size());
    if (hours.size() >= 3) {
        const Line line = fitLine(hours, logs);
        const double half = studentT975(fit.readings - 2) * line.se;
        fit.ach = -line.slope;
        fit.achLow = fit.ach - half;
        fit.achHigh = fit.ach + half;
        fit.r2 = line.r2;
        fit.fittedExcessPpm = std::exp(line.intercept);
    }
    applyRules(fit);
    return fit;
}

DecayFit fitSelection(const Series& series, std::int64_t from, std::int64_t to, double outdoorPpm)
{
    const auto& rs = series.readings;
    const auto lo =
        std::lower_bound(rs.begin(), rs.end(), from, [](const Reading& r, std::int64_t t) { return r.t < t; });
    const auto hi =
        std::upper_bound(rs.begin(), rs.end(), to, [](std::int64_t t, const Reading& r) { return t < r.t; });
    if (lo >= hi) {
        DecayFit fit;
        fit.trigger = DecayTrigger::Selection;
        fit.start = from;
        fit.end = to;
        fit.outdoorPpm = outdoorPpm;
        fit.refused = kRefusedReadings;
        return fit;
    }
    return fitDecay(series, static_cast<std::size_t>(lo - rs.begin()), static_cast<std::size_t>(hi - rs.begin()) - 1,
                    outdoorPpm, DecayTrigger::Selection);
}

} // namespace ventilation
