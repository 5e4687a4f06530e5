// The air change rate of one stretch of falling CO2: in one well-mixed room
// without occupants, C(t) - C_out = (C0 - C_out) * exp(-a * t), so the
// logarithm of the excess over outdoor falls on a straight line whose slope
// is -a. Fitted by least squares, with the slope's 95 % interval.
#pragma once

#include "ventilation/series.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ventilation {

// The rules a fit must pass (the reasons, exactly as they are shown).
constexpr int kMinDecayReadings = 10;
constexpr double kMinStartExcessPpm = 200;
constexpr double kMinR2 = 0.95;
// Below this excess over outdoor the sensor's noise takes over the logarithm.
constexpr double kFitFloorExcessPpm = 100;

inline constexpr const char* kRefusedReadings = "fewer than 10 readings";
inline constexpr const char* kRefusedExcess = "start excess below 200 ppm";
inline constexpr const char* kRefusedR2 = "R\xC2\xB2 below 0.95";
inline constexpr const char* kRefusedNotFalling = "the CO2 does not fall";

// Where a stretch came from.
enum class DecayTrigger { Note, OccupiedEnd, Peak, Selection };

struct DecayFit {
    std::int64_t start = 0;
    std::int64_t end = 0;
    DecayTrigger trigger = DecayTrigger::Peak;
    int readings = 0;
    double excessPpm = 0; // the first reading's excess over outdoor
    double outdoorPpm = 0;
    double ach = 0; // per hour
    double achLow = 0;
    double achHigh = 0;
    double r2 = 0;
    // The fitted line's excess over outdoor at the start, so that a chart
    // draws the curve the rate came from: excess(t) = fittedExcessPpm *
    // exp(-ach * hours since start).
    double fittedExcessPpm = 0;
    // The rule that refused the fit; empty when the fit counts.
    std::string refused;
    bool counts() const { return refused.empty(); }
};

// Fits the readings [first, last] of the series (error points and readings
// less than kFitFloorExcessPpm above outdoor left out) and applies the rules.
DecayFit fitDecay(const Series& series, std::size_t first, std::size_t last, double outdoorPpm, DecayTrigger trigger);

// The user's own stretch: the readings with from <= t <= to.
DecayFit fitSelection(const Series& series, std::int64_t from, std::int64_t to, double outdoorPpm);

} // namespace ventilation
