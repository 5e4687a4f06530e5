// The plain inputs of the ventilation figures: a room's readings with their
// sample interval, the notes and occupancy marks over them, and what is known
// of the room. They carry no tie to where they came from (a record file, the
// archive's rooms and placements), so that every caller hands them over the
// same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ventilation {

// One reading: the logger's clock (seconds since 2000-01-01 00:00:00 of the
// local wall clock), CO2 in ppm and the temperature in degrees Celsius. A
// channel at or above 10000 (or NaN) is an error point and is never used.
struct Reading {
    std::int64_t t = 0;
    double co2 = 0;
    double temperature = 20;
};

// The readings of one logger in time order, taken every intervalS seconds.
struct Series {
    int intervalS = 60;
    std::vector<Reading> readings;
};

enum class MarkKind { Occupants, WindowsOpen, DoorOpen, VentilationOn, VentilationOff, LoggerMoved, Other };

// A note at a time (from == to) or over a range; an occupants mark says how
// many persons were in the room over from..to. A note may also give the
// outdoor level measured at the time.
struct Mark {
    std::int64_t from = 0;
    std::int64_t to = 0;
    MarkKind kind = MarkKind::Other;
    int occupants = 0;
    std::string text;
    std::optional<double> outdoorPpm;
};

// The hours the room is in use: the days (bit 0 Monday ... bit 6 Sunday) and
// the minutes of the day from..to.
struct OccupiedHours {
    unsigned days = 0x1F;
    int fromMinute = 8 * 60;
    int toMinute = 16 * 60;
};

// What the room's use chooses: the occupants' default CO2 generation rate.
enum class RoomUse { Classroom, Office, Other };

// What is known of the room; each part may be unknown.
struct RoomFacts {
    double volumeM3 = 0;     // 0: unknown
    int designOccupancy = 0; // 0: unknown
    RoomUse use = RoomUse::Other;
    std::optional<OccupiedHours> occupied;
    // The room's or campaign's outdoor level, in ppm.
    std::optional<double> outdoorSettingPpm;
};

} // namespace ventilation
