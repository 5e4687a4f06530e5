#include "ventilation/analysis.h"

#include "ventilation/decay_find.h"

#include <algorithm>

namespace ventilation {

std::optional<AirChange> airChangeOf(const std::vector<DecayFit>& decays, double volumeM3)
{
    std::vector<double> rates;
    for (const DecayFit& d : decays)
        if (d.counts())
            rates.push_back(d.ach);
    if (rates.empty())
        return std::nullopt;
    std::sort(rates.begin(), rates.end());
    AirChange a;
    const std::size_t n = rates.size();
    a.median = n % 2 == 1 ? rates[n / 2] : (rates[n / 2 - 1] + rates[n / 2]) / 2;
    a.low = rates.front();
    a.high = rates.back();
    a.decays = static_cast<int>(n);
    if (volumeM3 > 0) {
        a.flowM3h = a.median * volumeM3;
        a.flowLs = *a.flowM3h / 3.6;
    }
    return a;
}

Figures analyseRoom(const Series& series, const RoomFacts& room, const std::vector<Mark>& marks)
{
    Figures f;
    f.outdoor = outdoorLevel(series, room, marks);
    f.decays = findDecays(series, marks, room, f.outdoor.ppm);
    f.airChange = airChangeOf(f.decays, room.volumeM3);
    f.occupant = defaultOccupant(room.use);
    f.perPerson = outdoorAirPerPerson(series, marks, room, f.outdoor.ppm, f.occupant);
    f.baseline = baselineHealth(series, f.outdoor.ppm);
    return f;
}

const std::vector<const char*>& assumptions()
{
    static const std::vector<const char*> kTexts = {
        "The room is one well-mixed zone: the logger's CO2 is the room's.",
        "During a decay nobody is in the room and the outdoor air flow stays the same.",
        "Air from neighbouring rooms counts as outdoor air; it carries their CO2 in and lowers the rate found.",
        "Wind and the difference between indoor and outdoor temperature change the flow of a naturally "
        "ventilated room from one decay to the next.",
        "The outdoor air per person is an estimate: occupants as counted, CO2 generation rates from a "
        "published table for their age and activity, and the CO2 levelled off.",
    };
    return kTexts;
}

} // namespace ventilation
