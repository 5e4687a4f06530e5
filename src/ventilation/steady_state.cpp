#include "ventilation/steady_state.h"

#include "records/reading.h"
#include "ventilation/calendar.h"

#include <algorithm>
#include <cmath>

namespace ventilation {

namespace {

struct Occupancy {
    int persons = 0;
    OccupantSource source = OccupantSource::Note;
    bool operator==(const Occupancy&) const = default;
};

Occupancy occupancyAt(std::int64_t t, const std::vector<Mark>& marks, const RoomFacts& room)
{
    for (const Mark& m : marks)
        if (m.kind == MarkKind::Occupants && m.from <= t && t <= m.to)
            return {m.occupants, OccupantSource::Note};
    if (room.designOccupancy > 0 && room.occupied && isOccupied(*room.occupied, t))
        return {room.designOccupancy, OccupantSource::DesignOccupancy};
    return {};
}

// true when reading i closes a level window: the reading 20 minutes before
// and every one since are within 2 % of it, and none is an error point.
bool levelAt(const Series& s, std::size_t i, std::size_t& windowStart)
{
    const auto& rs = s.readings;
    while (rs[i].t - rs[windowStart].t > kPlateauWindowS)
        ++windowStart;
    if (rs[i].t - rs[windowStart].t < kPlateauWindowS - s.intervalS / 2)
        return false;
    double lo = rs[i].co2;
    double hi = lo;
    for (std::size_t j = windowStart; j < i; ++j) {
        if (isErrorReading(rs[j].co2) || rs[j + 1].t - rs[j].t > 2 * std::int64_t{s.intervalS})
            return false;
        lo = std::min(lo, rs[j].co2);
        hi = std::max(hi, rs[j].co2);
    }
    return !isErrorReading(rs[i].co2) && hi - lo < kPlateauRise * lo;
}

PerPerson figureOf(const Series& s, std::size_t first, std::size_t last, Occupancy occ, double outdoorPpm,
                   const Occupant& occupant)
{
    const auto& rs = s.readings;
    double co2 = 0;
    double temp = 0;
    int temps = 0;
    for (std::size_t i = first; i <= last; ++i) {
        co2 += rs[i].co2;
        if (!isErrorReading(rs[i].temperature)) {
            temp += rs[i].temperature;
            ++temps;
        }
    }
    PerPerson p;
    p.start = rs[first].t;
    p.end = rs[last].t;
    p.occupants = occ.persons;
    p.occupantSource = occ.source;
    p.steadyPpm = co2 / static_cast<double>(last - first + 1);
    p.temperatureC = temps > 0 ? temp / temps : 20;
    p.generationLs = generationRateLsAt(occupant.ageGroup, occupant.met, p.temperatureC);
    p.lsPerPerson = p.generationLs / ((p.steadyPpm - outdoorPpm) * 1e-6);
    p.category = en16798Category(p.lsPerPerson);
    return p;
}

} // namespace

std::vector<PerPerson> outdoorAirPerPerson(const Series& series, const std::vector<Mark>& marks, const RoomFacts& room,
                                           double outdoorPpm, const Occupant& occupant)
{
    std::vector<PerPerson> out;
    const auto& rs = series.readings;
    std::size_t windowStart = 0;
    std::size_t runFirst = 0;
    // The first reading no earlier stretch holds: a level window that opens
    // right after a stretch ended reaches back into it, and a reading is
    // counted in one stretch only.
    std::size_t free = 0;
    bool inRun = false;
    Occupancy runOcc;
    auto close = [&](std::size_t last) {
        if (inRun && last > runFirst) {
            out.push_back(figureOf(series, runFirst, last, runOcc, outdoorPpm, occupant));
            free = last + 1;
        }
        inRun = false;
    };
    for (std::size_t i = 0; i < rs.size(); ++i) {
        // The whole window must hold the same occupants, so the window's
        // first reading is asked as well as its last.
        const Occupancy occ = occupancyAt(rs[i].t, marks, room);
        const bool level = levelAt(series, i, windowStart) && occ.persons > 0 &&
                           occupancyAt(rs[windowStart].t, marks, room) == occ &&
                           rs[i].co2 - outdoorPpm >= kMinSteadyExcessPpm;
        if (inRun && (!level || !(occ == runOcc)))
            close(i - 1);
        if (level && !inRun) {
            inRun = true;
            runFirst = std::max(windowStart, free);
            runOcc = occ;
        }
    }
    if (!rs.empty())
        close(rs.size() - 1);
    return out;
}

std::string en16798Category(double lsPerPerson)
{
    if (lsPerPerson >= 10)
        return "I";
    if (lsPerPerson >= 7)
        return "II";
    if (lsPerPerson >= 4)
        return "III";
    if (lsPerPerson >= 2.5)
        return "IV";
    return "below IV";
}

} // namespace ventilation
