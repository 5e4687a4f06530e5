// Finding the decays of a room by themselves: the stretches where the CO2
// falls once the occupants have gone. A stretch begins at the end of an
// occupants note, at the end of the occupied hours or at a peak, and ends
// where the CO2 comes within 100 ppm of outdoor, rises again, or the readings
// break off.
#pragma once

#include "ventilation/decay_fit.h"
#include "ventilation/series.h"

#include <vector>

namespace ventilation {

// A rise of more than this above the lowest reading since the stretch began
// ends the stretch: the CO2 rises again. It also sets how far the CO2 must
// fall below a peak before the fall counts as a decay, so that the logger's
// noise neither starts nor ends one.
constexpr double kRiseTolerancePpm = 25;

// Every decay of the series, each fitted and judged. The decays that start at
// a note are always listed when the CO2 falls within two hours of the note's
// end (refused when they fail a rule); those from a peak
// or the end of the occupied hours are listed only when they start at least
// 200 ppm above outdoor and last at least 10 readings, so that a quiet day
// or the logger's noise lists nothing.
std::vector<DecayFit> findDecays(const Series& series, const std::vector<Mark>& marks, const RoomFacts& room,
                                 double outdoorPpm);

} // namespace ventilation
