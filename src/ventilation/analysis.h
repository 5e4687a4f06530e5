// The ventilation figures of one room over a range, from its readings, its
// notes and what is known of it: the outdoor level used, every decay with
// its fit, the air change rate (median and range), the outdoor air flow with
// a volume, the outdoor air per person and the sensor's baseline.
#pragma once

#include "ventilation/decay_fit.h"
#include "ventilation/outdoor.h"
#include "ventilation/sensor_health.h"
#include "ventilation/series.h"
#include "ventilation/steady_state.h"

#include <optional>
#include <vector>

namespace ventilation {

struct AirChange {
    double median = 0;
    double low = 0; // the range of the decays that count
    double high = 0;
    int decays = 0;
    // With the room's volume: the median's outdoor air flow.
    std::optional<double> flowM3h;
    std::optional<double> flowLs;
};

struct Figures {
    OutdoorLevel outdoor;
    std::vector<DecayFit> decays;
    std::optional<AirChange> airChange;
    Occupant occupant;
    std::vector<PerPerson> perPerson;
    BaselineHealth baseline;
};

// The median and range of the decays that count; empty when none does.
std::optional<AirChange> airChangeOf(const std::vector<DecayFit>& decays, double volumeM3);

Figures analyseRoom(const Series& series, const RoomFacts& room, const std::vector<Mark>& marks);

// The method's assumptions, printed beside the figures.
const std::vector<const char*>& assumptions();

} // namespace ventilation
