#include "ventilation/decay_find.h"

#include "records/reading.h"
#include "ventilation/calendar.h"

#include <algorithm>
#include <cstdint>

namespace ventilation {

namespace {

// Readings in a row that must stay below a peak before its fall counts.
constexpr std::size_t kFallConfirmReadings = 3;
// How long after a note's or the occupied hours' end the fall may begin.
constexpr std::int64_t kMaxFallDelayS = 2 * 3600;

struct Candidate {
    std::size_t index = 0;
    DecayTrigger trigger = DecayTrigger::Peak;
};

// true when the readings i-1 and i are one stretch of logging: no gap of
// more than two intervals, no error point.
bool continuous(const Series& s, std::size_t i)
{
    const Reading& r = s.readings[i];
    return !isErrorReading(r.co2) && r.t - s.readings[i - 1].t <= 2 * std::int64_t{s.intervalS};
}

// true when the reading i and the two after it are all below level: a fall
// that lasts, not one low reading after a high one.
bool staysBelow(const Series& s, std::size_t i, double level)
{
    const auto& rs = s.readings;
    for (std::size_t k = i; k < i + kFallConfirmReadings && k < rs.size(); ++k)
        if ((k > i && !continuous(s, k)) || !(rs[k].co2 < level))
            return false;
    return true;
}

// From a candidate start, the last reading before the CO2 has clearly
// fallen from its highest: a start on a plateau or while the CO2 still rises
// for a moment moves to where the fall begins. size() when it does not fall
// within maxDelayS: a fall hours after a note is another decay, not the
// note's. (A peak is the top of its plateau, however long ago it began.)
std::size_t beginningOfFall(const Series& s, std::size_t from, std::int64_t maxDelayS)
{
    const auto& rs = s.readings;
    // An error point at the start (the sensor failed at the note's end) is
    // no level to fall from: the next measurement is.
    while (from < rs.size() && isErrorReading(rs[from].co2))
        ++from;
    std::size_t top = from;
    for (std::size_t i = from + 1; i < rs.size(); ++i) {
        if (!continuous(s, i) || rs[i].t - rs[from].t > maxDelayS)
            return rs.size();
        if (rs[i].co2 > rs[top].co2)
            top = i;
        else if (staysBelow(s, i, rs[top].co2 - kRiseTolerancePpm))
            return i - 1 > top ? i - 1 : top;
    }
    return rs.size();
}

// The last reading of the stretch that begins at first.
std::size_t endOfFall(const Series& s, std::size_t first, double outdoorPpm)
{
    const auto& rs = s.readings;
    std::size_t low = first;
    for (std::size_t i = first + 1; i < rs.size(); ++i) {
        if (!continuous(s, i))
            return low;
        if (rs[i].co2 - outdoorPpm < kFitFloorExcessPpm)
            return i - 1;
        if (rs[i].co2 > rs[low].co2 + kRiseTolerancePpm)
            return low;
        if (rs[i].co2 < rs[low].co2)
            low = i;
    }
    return low;
}

// The peaks: where a rise of more than the tolerance turns into a fall of
// more than the tolerance.
void addPeaks(const Series& s, std::vector<Candidate>& out)
{
    const auto& rs = s.readings;
    std::size_t low = 0;
    std::size_t high = 0;
    bool rising = false;
    for (std::size_t i = 1; i < rs.size(); ++i) {
        if (!continuous(s, i)) {
            low = high = i;
            rising = false;
            continue;
        }
        if (rising) {
            if (rs[i].co2 > rs[high].co2)
                high = i;
            else if (staysBelow(s, i, rs[high].co2 - kRiseTolerancePpm)) {
                out.push_back({high, DecayTrigger::Peak});
                rising = false;
                low = i;
            }
        } else if (rs[i].co2 < rs[low].co2) {
            low = i;
        } else if (rs[i].co2 > rs[low].co2 + kRiseTolerancePpm) {
            rising = true;
            high = i;
        }
    }
}

std::size_t indexAtOrAfter(const Series& s, std::int64_t t)
{
    const auto& rs = s.readings;
    return static_cast<std::size_t>(
        std::lower_bound(rs.begin(), rs.end(), t, [](const Reading& r, std::int64_t v) { return r.t < v; }) -
        rs.begin());
}

// The candidates, each moved to where its fall begins, in time order. A note
// says more than the hours, the hours more than a peak: where two begin at
// one reading, the first kept is the one that names the stretch.
std::vector<Candidate> candidates(const Series& s, const std::vector<Mark>& marks, const RoomFacts& room)
{
    std::vector<Candidate> out;
    const auto& rs = s.readings;
    for (const Mark& m : marks)
        if (m.kind == MarkKind::Occupants)
            out.push_back({indexAtOrAfter(s, m.to), DecayTrigger::Note});
    if (room.occupied)
        for (std::int64_t end : occupiedEnds(*room.occupied, rs.front().t, rs.back().t))
            out.push_back({indexAtOrAfter(s, end), DecayTrigger::OccupiedEnd});
    addPeaks(s, out);
    for (Candidate& c : out) {
        const std::int64_t delay = c.trigger == DecayTrigger::Peak ? INT64_MAX : kMaxFallDelayS;
        c.index = c.index < rs.size() ? beginningOfFall(s, c.index, delay) : rs.size();
    }
    std::erase_if(out, [&](const Candidate& c) { return c.index >= rs.size(); });
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.index != b.index ? a.index < b.index : a.trigger < b.trigger;
    });
    return out;
}

bool passesFinder(const DecayFit& fit)
{
    return fit.readings >= kMinDecayReadings && fit.excessPpm >= kMinStartExcessPpm;
}

} // namespace

std::vector<DecayFit> findDecays(const Series& series, const std::vector<Mark>& marks, const RoomFacts& room,
                                 double outdoorPpm)
{
    std::vector<DecayFit> found;
    if (series.readings.size() < 2)
        return found;
    // The stronger triggers first, so that a peak a reading before the end
    // of the occupied hours (the last pupil's breath) gives way to the
    // stretch from the end itself; a stretch that overlaps one already taken
    // is the same decay.
    auto all = candidates(series, marks, room);
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& a, const Candidate& b) { return a.trigger < b.trigger; });
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    for (const Candidate& c : all) {
        const std::size_t first = c.index;
        const std::size_t last = endOfFall(series, first, outdoorPpm);
        const bool overlaps = std::any_of(taken.begin(), taken.end(),
                                          [&](const auto& t) { return first <= t.second && last >= t.first; });
        if (overlaps)
            continue;
        DecayFit fit = fitDecay(series, first, last, outdoorPpm, c.trigger);
        if (c.trigger != DecayTrigger::Note && !passesFinder(fit))
            continue;
        found.push_back(std::move(fit));
        taken.emplace_back(first, last);
    }
    std::sort(found.begin(), found.end(), [](const DecayFit& a, const DecayFit& b) { return a.start < b.start; });
    return found;
}

} // namespace ventilation
