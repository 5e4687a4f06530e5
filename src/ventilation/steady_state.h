// The outdoor air per person in steady state: where the CO2 has levelled off
// with a known number of occupants, the outdoor air that carries their CO2
// away is Q = G / (C_steady - C_out) per person. An estimate: it assumes one
// well-mixed room, a steady flow and occupants as the table has them.
#pragma once

#include "ventilation/generation.h"
#include "ventilation/series.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ventilation {

// A plateau: over 20 minutes the CO2 rises (or falls) by less than 2 %.
constexpr int kPlateauWindowS = 20 * 60;
constexpr double kPlateauRise = 0.02;
// Below this excess over outdoor the figure is mostly the sensor's error.
constexpr double kMinSteadyExcessPpm = 100;

enum class OccupantSource { Note, DesignOccupancy };

struct PerPerson {
    std::int64_t start = 0;
    std::int64_t end = 0;
    int occupants = 0;
    OccupantSource occupantSource = OccupantSource::Note;
    double steadyPpm = 0;
    double temperatureC = 20;
    double generationLs = 0; // per person, at the room's temperature
    double lsPerPerson = 0;
    // EN 16798-1's category for the figure ("I" ... "IV", or "below IV").
    std::string category;
};

// The plateaus of the series with known occupants: an occupants note over
// them, else the room's design occupancy during its occupied hours.
std::vector<PerPerson> outdoorAirPerPerson(const Series& series, const std::vector<Mark>& marks, const RoomFacts& room,
                                           double outdoorPpm, const Occupant& occupant);

// EN 16798-1's category of an outdoor air flow per person (L/s): I from 10,
// II from 7, III from 4, IV from 2.5.
std::string en16798Category(double lsPerPerson);

} // namespace ventilation
