// The figures as JSON: the fixed keys in their order, null for a decay that
// counts and for what is unknown, numbers with a decimal point even where the
// locale writes a comma.
#include "room_sim.h"
#include "ventilation/json.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace ventilation;
using roomsim::clockOf;

TEST(VentilationJson, FixedKeysAndPlainNumbers)
{
    // Numbers must not follow the desktop's language.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    Figures f;
    f.outdoor = {423, OutdoorSource::Estimated};
    DecayFit counted;
    counted.start = clockOf(2026, 3, 3, 15, 30);
    counted.end = clockOf(2026, 3, 3, 18, 2);
    counted.ach = 1.23456;
    counted.achLow = 1.2;
    counted.achHigh = 1.27;
    counted.r2 = 0.99123;
    counted.excessPpm = 1210.4;
    counted.readings = 152;
    DecayFit refused = counted;
    refused.refused = kRefusedR2;
    f.decays = {counted, refused};
    f.airChange = airChangeOf(f.decays, 0);
    PerPerson p;
    p.start = clockOf(2026, 3, 3, 9);
    p.end = clockOf(2026, 3, 3, 11, 45);
    p.occupants = 25;
    p.lsPerPerson = 5.678;
    f.perPerson = {p};
    f.baseline.weeks = {{clockOf(2026, 3, 2, 6), 419.6}};
    f.baseline.flag = kCalibrationFlag;

    const std::string expected =
        "{\"decays\":["
        "{\"start\":\"2026-03-03T15:30:00\",\"end\":\"2026-03-03T18:02:00\",\"ach\":1.235,\"ach_low\":1.200,"
        "\"ach_high\":1.270,\"r2\":0.9912,\"excess_ppm\":1210,\"readings\":152,\"refused\":null},"
        "{\"start\":\"2026-03-03T15:30:00\",\"end\":\"2026-03-03T18:02:00\",\"ach\":1.235,\"ach_low\":1.200,"
        "\"ach_high\":1.270,\"r2\":0.9912,\"excess_ppm\":1210,\"readings\":152,\"refused\":\"R\xC2\xB2 below 0.95\"}],"
        "\"ach_median\":1.235,\"outdoor_ppm\":423,\"outdoor_source\":\"estimated\","
        "\"per_person\":[{\"start\":\"2026-03-03T09:00:00\",\"end\":\"2026-03-03T11:45:00\",\"occupants\":25,"
        "\"ls_per_person\":5.68}],"
        "\"baseline\":[{\"start\":\"2026-03-02T06:00:00\",\"ppm\":420}],"
        "\"baseline_flag\":\"check the sensor's calibration\"}\n";
    EXPECT_EQ(figuresJson(f), expected);

    // Nothing found: empty lists and nulls, never a missing key.
    EXPECT_EQ(figuresJson(Figures{}),
              "{\"decays\":[],\"ach_median\":null,\"outdoor_ppm\":0,\"outdoor_source\":\"assumed\",\"per_person\":[],"
              "\"baseline\":[],\"baseline_flag\":null}\n");
    if (german)
        std::setlocale(LC_ALL, "C");
}
