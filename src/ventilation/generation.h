// The CO2 that one occupant breathes out, by age group and activity, from the
// published table of Persily & de Jonge (2017), in L/s at 273 K and 101 kPa;
// corrected to the room's temperature as an ideal gas.
#pragma once

#include "ventilation/series.h"

#include <string>

namespace ventilation {

// The table's age groups: 0 "<1", 1 "1 to <3", 2 "3 to <6", 3 "6 to <11",
// 4 "11 to <16", 5 "16 to <21", 6 "21 to <30", 7 "30 to <40", 8 "40 to <50",
// 9 "50 to <60", 10 "60 to <70", 11 "70 to <80", 12 "80 and over".
constexpr int kAgeGroups = 13;
constexpr int kAgeGroup6To11 = 3;
constexpr int kAgeGroup30To40 = 7;

// The generation rate of one person of the age group at the activity level
// (met, 1.0 to 4.0; between the table's columns in proportion), the mean of
// males and females, in L/s at 273 K and 101 kPa.
double generationRateLs(int ageGroup, double met);

// The same at the room's temperature (degrees Celsius).
double generationRateLsAt(int ageGroup, double met, double temperatureC);

// Who the occupants are by default for the room's use: a classroom's pupils
// aged 6 to 11 at light activity (1.4 met), an office's (and any other
// room's) adults of 30 to 40 at 1.2 met.
struct Occupant {
    int ageGroup = kAgeGroup30To40;
    double met = 1.2;
    std::string text;
};
Occupant defaultOccupant(RoomUse use);

} // namespace ventilation
