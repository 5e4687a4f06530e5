// Rooms of known flow for the ventilation figures' tests.
#pragma once

#include "room_sim.h"
#include "ventilation/series.h"

#include <cmath>

namespace ventfix {

// A room that fills with occupants from 08:00 to 12:00 of 2026-03-03 (a
// Tuesday) and then stands empty: persons enough for about 1500 ppm above
// outdoor at the room's flow, so that the decay after noon is the truth's.
inline roomsim::Room filledThenEmpty(double ach, double volumeM3 = 180)
{
    roomsim::Room r;
    r.volumeM3 = volumeM3;
    r.outdoorPpm = 420;
    r.startPpm = 420;
    r.achAt = [ach](std::int64_t) { return ach; };
    const double flowLs = ach * volumeM3 / 3.6;
    const int persons = static_cast<int>(std::lround(1500e-6 * flowLs / r.generationLs));
    const std::int64_t from = roomsim::clockOf(2026, 3, 3, 8);
    const std::int64_t to = roomsim::clockOf(2026, 3, 3, 12);
    r.occupantsAt = [=](std::int64_t t) { return t >= from && t < to ? persons : 0; };
    return r;
}

inline std::int64_t noon() { return roomsim::clockOf(2026, 3, 3, 12); }

// A logger from 06:00 of that day, for hours at intervalS.
inline roomsim::Logger loggerFor(int intervalS, int hours, unsigned seed)
{
    roomsim::Logger l;
    l.start = roomsim::clockOf(2026, 3, 3, 6);
    l.intervalS = intervalS;
    l.count = hours * 3600 / intervalS;
    l.seed = seed;
    return l;
}

} // namespace ventfix
