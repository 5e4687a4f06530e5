// Figures for the ventilation figures: finding and fitting every decay (and
// the outdoor level, the outdoor air per person and the baseline beside
// them) in a year of one-minute readings of one classroom, and in a building
// of 20 rooms over 12 weeks. The rooms come from the room simulator: pupils
// on weekdays from 08:00 to 15:30, windows open in the breaks on some days,
// a slow decay over each night. Prints medians; asserts nothing.
// Usage: bench_ventilation [RUNS]
#include "median.h"
#include "room_sim.h"
#include "ventilation/analysis.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// A classroom whose flow changes by the day: 0.5 to 1.5 air changes an
// hour with the windows shut, 6 in the break when they are open.
roomsim::Room classroom(unsigned variant)
{
    roomsim::Room r;
    r.volumeM3 = 180;
    r.generationLs = 0.0035;
    r.achAt = [variant](std::int64_t t) {
        const std::int64_t day = t / 86400;
        const std::int64_t minute = t % 86400 / 60;
        const bool breakOpen = (day + variant) % 3 == 0 && minute >= 10 * 60 + 30 && minute < 10 * 60 + 50;
        return breakOpen ? 6.0 : 0.5 + static_cast<double>((day * 7 + variant) % 11) / 10;
    };
    r.occupantsAt = [](std::int64_t t) {
        const std::int64_t day = t / 86400;
        const int wd = static_cast<int>((day + 5) % 7);
        const std::int64_t minute = t % 86400 / 60;
        return wd < 5 && minute >= 8 * 60 && minute < 15 * 60 + 30 ? 25 : 0;
    };
    return r;
}

ventilation::RoomFacts facts()
{
    ventilation::RoomFacts f;
    f.volumeM3 = 180;
    f.designOccupancy = 25;
    f.use = ventilation::RoomUse::Classroom;
    f.occupied = ventilation::OccupiedHours{0x1F, 8 * 60, 15 * 60 + 30};
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    roomsim::Logger year;
    year.start = roomsim::clockOf(2026, 1, 5);
    year.count = 365 * 1440;
    const ventilation::Series one = roomsim::simulate(classroom(0), year);

    std::vector<ventilation::Series> building;
    for (unsigned room = 0; room < 20; ++room) {
        roomsim::Logger weeks = year;
        weeks.count = 12 * 7 * 1440;
        weeks.seed = room + 2;
        building.push_back(roomsim::simulate(classroom(room), weeks));
    }

    ventilation::Figures figures;
    const double yearMs = medianMs(runs, [&] { figures = ventilation::analyseRoom(one, facts(), {}); });
    int counted = 0;
    for (const auto& d : figures.decays)
        counted += d.counts() ? 1 : 0;
    std::printf("one room, a year of one-minute readings (%zu): %.1f ms (goal 200 ms)\n", one.readings.size(), yearMs);
    std::printf("  decays %zu, counted %d, air changes an hour: median %.2f, range %.2f to %.2f\n",
                figures.decays.size(), counted, figures.airChange ? figures.airChange->median : 0.0,
                figures.airChange ? figures.airChange->low : 0.0, figures.airChange ? figures.airChange->high : 0.0);
    std::printf("  outdoor %.0f ppm (%s), per-person plateaus %zu, weekly baselines %zu\n", figures.outdoor.ppm,
                ventilation::outdoorSourceText(figures.outdoor.source), figures.perPerson.size(),
                figures.baseline.weeks.size());

    std::size_t decays = 0;
    const double buildingMs = medianMs(runs, [&] {
        decays = 0;
        for (const auto& s : building)
            decays += ventilation::analyseRoom(s, facts(), {}).decays.size();
    });
    std::printf("a building of 20 rooms x 12 weeks of one-minute readings: %.1f ms (goal 1000 ms), %zu decays\n",
                buildingMs, decays);
    return 0;
}
