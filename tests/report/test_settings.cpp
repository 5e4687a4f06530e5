// The report's settings in their text forms: the occupied-hours calendar, the
// CO2 limits, the bands and the outdoor level, and what a user reads when a
// text is wrong.
#include <gtest/gtest.h>
#include <string>

#include "report/calendar.h"
#include "report/settings.h"
#include "report/settings_texts.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

TEST(ReportSettings, OccupiedHoursTextsAndTheirNormalForm)
{
    struct Case {
        const char* text;
        const char* normal;
    };
    const Case cases[] = {
        {"Mon-Fri 08:00-16:00", "Mon-Fri 08:00-16:00"},
        {"  mon-FRI   08:00-16:00 ", "Mon-Fri 08:00-16:00"},
        {"Mon-Fri 08:00-16:00; Sat 09:00-12:00", "Mon-Fri 08:00-16:00; Sat 09:00-12:00"},
        {"Mon,Wed 07:30-13:00;", "Mon,Wed 07:30-13:00"},
        {"Fri-Mon 00:00-24:00", "Mon,Fri-Sun 00:00-24:00"},
        {"all", "all"},
        {"ALL", "all"},
        {"Mon-Sun 00:00-12:00; Mon-Sun 12:00-24:00", "all"},
    };
    for (const Case& c : cases) {
        const auto hours = OccupiedHours::parse(c.text);
        ASSERT_TRUE(hours) << c.text << ": " << hours.error;
        EXPECT_EQ(hours.value->text(), c.normal) << c.text;
    }
}

TEST(ReportSettings, BadOccupiedHoursSayWhatIsWrong)
{
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "no rule"},
        {"Mon-Fri", "rule 1 \"Mon-Fri\": write the days and a time span"},
        {"Mon-Fry 08:00-16:00", "unknown day \"Fry\""},
        {"Mon-Fri 08:00-16:00; Sat 9:00-12:00", "rule 2 \"Sat 9:00-12:00\": \"9:00\" is not a time HH:MM"},
        {"Mon 08:00-24:30", "\"24:30\" is not a time from 00:00 to 24:00"},
        {"Mon 08:60-09:00", "\"08:60\" is not a time from 00:00 to 24:00"},
        {"Mon 22:00-06:00", "the start 22:00 is not before the end 06:00 (a span over midnight is two rules)"},
        {"Mon 08:00", "\"08:00\" is not a time span HH:MM-HH:MM"},
    };
    for (const Case& c : cases) {
        const auto hours = OccupiedHours::parse(c.text);
        ASSERT_FALSE(hours) << c.text;
        EXPECT_NE(hours.error.find(c.says), std::string::npos) << c.text << " -> " << hours.error;
        EXPECT_EQ(hours.error.rfind("occupied hours: ", 0), 0u) << hours.error;
    }
}

TEST(ReportSettings, OccupiedHoursAtTheirEdges)
{
    const OccupiedHours h = OccupiedHours::workingDays();
    const std::uint32_t monday = clockAt(2024, 1, 29);
    EXPECT_FALSE(h.contains(monday + 8 * 3600 - 1));
    EXPECT_TRUE(h.contains(monday + 8 * 3600));
    EXPECT_TRUE(h.contains(monday + 16 * 3600 - 1));
    EXPECT_FALSE(h.contains(monday + 16 * 3600));
    EXPECT_TRUE(h.contains(monday + 4 * 86400 + 12 * 3600));  // Friday
    EXPECT_FALSE(h.contains(monday + 5 * 86400 + 12 * 3600)); // Saturday
    EXPECT_FALSE(h.contains(monday + 6 * 86400 + 12 * 3600)); // Sunday
    // Occupied time of a span: Monday 15:00 to Wednesday 09:00 holds one
    // hour on Monday, eight on Tuesday and one on Wednesday.
    EXPECT_EQ(h.occupiedSeconds(monday + 15 * 3600, monday + 2 * 86400 + 9 * 3600), 10 * 3600);
    EXPECT_EQ(h.occupiedSeconds(monday + 5 * 86400, monday + 7 * 86400), 0);
    EXPECT_EQ(OccupiedHours::allHours().occupiedSeconds(10, 70), 60);
}

TEST(ReportSettings, LimitsBandsAndOutdoorLevel)
{
    const auto limits = parseLimits(" 2000, 1000,1400 ,1000");
    ASSERT_TRUE(limits) << limits.error;
    EXPECT_EQ(limitsText(*limits.value), "1000,1400,2000");
    EXPECT_EQ(limitsText(*parseLimits("800.5").value), "800.5");
    // The one rule of the CO2 limits, for the report and the History window
    // alike: below the error floor, since no measurement reaches it.
    EXPECT_EQ(limitsText(*parseLimits("9999.5, 400").value), "400,9999.5");
    for (const char* bad :
         {"", "1000,,2000", "1000;1400", "abc", "0", "-5", "10000", "1000,2000x", "1,2,3,4,5,6,7,8,9"}) {
        const auto p = parseLimits(bad);
        EXPECT_FALSE(p) << bad;
        EXPECT_EQ(p.error.rfind("CO2 limits: ", 0), 0u) << p.error;
    }
    const auto band = parseBand("20, 26");
    ASSERT_TRUE(band);
    EXPECT_EQ(bandText(*band.value), "20,26");
    EXPECT_FALSE(parseBand("26,20"));
    EXPECT_FALSE(parseBand("20"));
    EXPECT_FALSE(parseBand("20,26,30"));
    EXPECT_EQ(*parseOutdoorLevel("420").value, 420);
    EXPECT_FALSE(parseOutdoorLevel("-1"));
    EXPECT_FALSE(parseOutdoorLevel("400ppm"));
    // The room's volume and design occupancy: empty is "not known" (0) and
    // writes back empty, as the settings file and the window's fields keep it.
    ReportSettings room;
    EXPECT_EQ(applySettingText(room, "roomvolume", " 180.5 "), "");
    EXPECT_EQ(applySettingText(room, "DesignOccupancy", "28"), "");
    EXPECT_EQ(room.roomVolumeM3, 180.5);
    EXPECT_EQ(room.designOccupancy, 28);
    EXPECT_EQ(applySettingText(room, "RoomVolume", ""), "");
    EXPECT_EQ(applySettingText(room, "DesignOccupancy", " "), "");
    EXPECT_EQ(room.roomVolumeM3, 0);
    EXPECT_EQ(room.designOccupancy, 0);
    for (const SettingText& t : settingsTexts(room)) {
        if (std::string(t.key) == "RoomVolume" || std::string(t.key) == "DesignOccupancy") {
            EXPECT_EQ(t.text, "") << t.key;
        }
    }
    for (const char* bad : {"0", "-5", "abc", "100001"})
        EXPECT_EQ(applySettingText(room, "RoomVolume", bad).rfind("room volume: ", 0), 0u) << bad;
    for (const char* bad : {"0", "2.5", "ten", "10001"})
        EXPECT_EQ(applySettingText(room, "DesignOccupancy", bad).rfind("design occupancy: ", 0), 0u) << bad;
    EXPECT_EQ(room.roomVolumeM3, 0);
    EXPECT_EQ(room.designOccupancy, 0);
    // The band of a Fahrenheit set, at the logger's tenths.
    const Band f = temperatureBandFor(Band{20, 26}, 'F');
    EXPECT_EQ(f.low, 68.0);
    EXPECT_EQ(f.high, 78.8);
    EXPECT_EQ(temperatureBandFor(Band{20, 26}, 'C').high, 26.0);
}

TEST(ReportSettings, RangeTimesOfTheCommandLine)
{
    struct Case {
        const char* text;
        std::int64_t clock; // -1: refused
    };
    const Case cases[] = {
        {"2024-01-29", clockAt(2024, 1, 29)},
        {"2024-01-29 08:00", clockAt(2024, 1, 29, 8)},
        {"2024-01-29T08:00:30", clockAt(2024, 1, 29, 8, 0, 30)},
        {"2000-01-01", 0},
        {"2024-02-29", clockAt(2024, 2, 29)},
        {"2023-02-29", -1},
        {"2024-13-01", -1},
        {"2024-01-29 24:00", -1},
        {"2024-01-29 08:00+01:00", -1},
        {"1999-12-31", -1},
        {"2024-1-29", -1},
        {"29.01.2024", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        const auto clock = clockOfText(c.text);
        if (c.clock < 0)
            EXPECT_FALSE(clock) << c.text;
        else
            EXPECT_EQ(clock.value_or(1), static_cast<std::uint32_t>(c.clock)) << c.text;
    }
}
