// Running extremes, display ranges and the CO2 map onto the humidity axis.
#include <gtest/gtest.h>

#include <vector>

#include "records/stats.h"
#include "records/store.h"

namespace {

// Sets of sample points are stored and folded into running extremes by fill, refresh then works
// out the display ranges and the CO2 map, and the tests compare the resulting globals with numbers
// worked by hand. Within a point, t goes to vTemPtr, c to vTem2Ptr and h to vRhPtr, which are
// channels 0, 1 and 2 of the extremes and ranges. The flags fileFirst and fileSecond decide which
// sets count, so a test that hides a set clears its flag after fill.
struct Point {
    double t, c, h;
};

constexpr double E = 10005.0; // an error point (code 05) in any channel

struct Range {
    double min, max;
};

// Fills record sets the way a download or a file load does: clear, reset the
// extremes, then store and fold each point.
class Stats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store has to exist before it is reset or written; a non-zero result ends the test
        // here.
        ASSERT_EQ(allocRecordStore(), 0);
        resetRecordStore();
        resetStats();
    }
    // The store and the extremes are globals, so without this reset a later test in the same
    // process would start from this one's data.
    void TearDown() override
    {
        resetRecordStore();
        resetStats();
    }

    // Writing starts at index loggedLength, which clearFile_InfoData must have put back to 0, or a
    // second fill in one test would append instead of replace. The set's flag is raised even when
    // the list of points is empty.
    static void fill(signed char set, const std::vector<Point>& points)
    {
        clearFile_InfoData(set);
        fileMinMax_Init(set);
        for (const Point& p : points) {
            const int k = loggedLength[set];
            vTemPtr[set][k] = p.t;
            vTem2Ptr[set][k] = p.c;
            vRhPtr[set][k] = p.h;
            GetLogMaxMinVal(p.t, p.c, p.h, set);
            ++loggedLength[set];
        }
        (set == 0 ? fileFirst : fileSecond) = 1;
    }

    static void refresh()
    {
        // The ranges come first because they define the map: it sends the CO2 range onto the
        // humidity range.
        allMinMax_process();
        CO2Value2Rh_yAxis();
    }

    static void expectRanges(const Range (&expected)[3])
    {
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_DOUBLE_EQ(tmpMinVal[ch], expected[ch].min) << "channel " << ch;
            EXPECT_DOUBLE_EQ(tmpMaxVal[ch], expected[ch].max) << "channel " << ch;
        }
    }
};

TEST_F(Stats, NoDataGivesDefaultRangesAndForgetsOldExtremes)
{
    fill(0, {{20.0, 800.0, 40.0}});
    fill(1, {{25.0, 900.0, 60.0}});
    // The points and their extremes are still stored here; only the flags say that neither set
    // holds data.
    fileFirst = fileSecond = 0;
    refresh();

    expectRanges({{0.0, 50.0}, {0.0, 9999.0}, {0.0, 100.0}});
    EXPECT_NEAR(coefA * 0.0 + coefB, 0.0, 1e-9);
    EXPECT_NEAR(coefA * 9999.0 + coefB, 100.0, 1e-9);
    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch) {
            // The reset extremes are crossed over, maximum below minimum, so that the first valid
            // reading replaces both.
            EXPECT_EQ(lpMaxVal[set][ch], -10000.0);
            EXPECT_EQ(lpMinVal[set][ch], 10000.0);
        }
}

// Display ranges over the sets that hold data.
TEST_F(Stats, DisplayRanges)
{
    // The point lists are what gets stored, the two flags say which sets are shown, and the
    // expected ranges are in the order temperature, CO2, humidity.
    struct Case {
        const char* name;
        std::vector<Point> set0;
        std::vector<Point> set1;
        bool first, second;
        Range expected[3];
    } cases[] = {
        {"one set spans its own data",
         {{18.0, 450.0, 35.0}, {25.0, 1400.0, 60.0}, {21.0, 900.0, 48.0}},
         {},
         true,
         false,
         {{18.0, 25.0}, {450.0, 1400.0}, {35.0, 60.0}}},
        {"two sets widen each other",
         {{18.0, 500.0, 40.0}, {25.0, 700.0, 50.0}},
         {{15.0, 600.0, 45.0}, {22.0, 1200.0, 70.0}},
         true,
         true,
         {{15.0, 25.0}, {500.0, 1200.0}, {40.0, 70.0}}},
        {"only set 1 shown: set 0's extremes are ignored",
         {{-30.0, 100.0, 5.0}, {90.0, 9000.0, 99.0}},
         {{15.0, 600.0, 45.0}, {22.0, 1200.0, 70.0}},
         false,
         true,
         {{15.0, 22.0}, {600.0, 1200.0}, {45.0, 70.0}}},
        {"a flat trace gets one unit of height",
         {{21.5, 800.0, 40.0}, {21.5, 900.0, 50.0}},
         {},
         true,
         false,
         {{21.5, 22.5}, {800.0, 900.0}, {40.0, 50.0}}},
        {"a channel of error points only gets 0..1",
         {{20.0, E, 40.0}, {21.0, 10000.0, 50.0}},
         {},
         true,
         false,
         {{20.0, 21.0}, {0.0, 1.0}, {40.0, 50.0}}},
        {"exactly 10000 is an error, 9999.9 is a reading",
         {{20.0, 10000.0, 40.0}, {21.0, 9999.9, 50.0}, {22.0, 500.0, 45.0}},
         {},
         true,
         false,
         {{20.0, 22.0}, {500.0, 9999.9}, {40.0, 50.0}}},
        {"a set without valid CO2 does not drag the other's range",
         {{20.0, 500.0, 40.0}, {21.0, 800.0, 50.0}},
         {{19.0, E, 45.0}, {23.0, E, 55.0}},
         true,
         true,
         {{19.0, 23.0}, {500.0, 800.0}, {40.0, 55.0}}},
        {"error points in both sets of one channel",
         {{E, 500.0, 40.0}},
         {{E, 600.0, 45.0}},
         true,
         true,
         {{0.0, 1.0}, {500.0, 600.0}, {40.0, 45.0}}},
        {"negative temperatures count",
         {{-12.5, 500.0, 40.0}, {-3.0, 600.0, 45.0}},
         {},
         true,
         false,
         {{-12.5, -3.0}, {500.0, 600.0}, {40.0, 45.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, c.set0);
        fill(1, c.set1);
        // This has to follow the fills, which raise both flags whatever the case asks for.
        fileFirst = c.first;
        fileSecond = c.second;
        refresh();
        expectRanges(c.expected);
        // The map always sends the CO2 range exactly onto the humidity range.
        EXPECT_NEAR(coefA * tmpMinVal[1] + coefB, tmpMinVal[2], 1e-9);
        // The two ends fix the line. In the first case 450..1400 goes onto 35..60, so coefA is 25
        // / 950.
        EXPECT_NEAR(coefA * tmpMaxVal[1] + coefB, tmpMaxVal[2], 1e-9);
    }
}

TEST_F(Stats, FirstValidReadingIsBothExtremes)
{
    fileMinMax_Init(0);
    GetLogMaxMinVal(E, E, E, 0); // error points leave the reset values alone
    EXPECT_EQ(lpMaxVal[0][0], -10000.0);
    EXPECT_EQ(lpMinVal[0][0], 10000.0);

    GetLogMaxMinVal(23.4, 640.0, 51.0, 0);
    const double first[3] = {23.4, 640.0, 51.0};
    for (int ch = 0; ch < 3; ++ch) {
        // Exact comparison works because an extreme is a copy of a reading, not a computed value.
        EXPECT_EQ(lpMinVal[0][ch], first[ch]);
        EXPECT_EQ(lpMaxVal[0][ch], first[ch]);
    }
    // Set 1 is untouched by folding into set 0.
    fileMinMax_Init(1);
    GetLogMaxMinVal(30.0, 700.0, 60.0, 0);
    EXPECT_EQ(lpMaxVal[1][0], -10000.0);
    EXPECT_EQ(lpMinVal[0][0], 23.4);
    EXPECT_EQ(lpMaxVal[0][0], 30.0);
}

TEST_F(Stats, CO2IsMappedOntoTheHumidityAxis)
{
    // With the error point left out the ranges are 400..1400 and 30..80, so the map is 0.05 * CO2
    // + 10 and 900 becomes 55.
    fill(0, {{20.0, 400.0, 30.0}, {21.0, 900.0, 55.0}, {22.0, E, 60.0}, {23.0, 1400.0, 80.0}});
    refresh();

    EXPECT_DOUBLE_EQ(vCO2Ptr[0][0], 30.0);
    EXPECT_DOUBLE_EQ(vCO2Ptr[0][1], 55.0);
    EXPECT_EQ(vCO2Ptr[0][2], E); // error points stay recognisable to the chart
    EXPECT_DOUBLE_EQ(vCO2Ptr[0][3], 80.0);
    EXPECT_EQ(vCO2Ptr[0][4], 0.0000001); // slots past the data are left alone
}

TEST_F(Stats, MappingOnlyTouchesSetsThatHoldData)
{
    fill(0, {{20.0, 400.0, 30.0}, {21.0, 1400.0, 80.0}});
    fill(1, {{20.0, 500.0, 40.0}});
    fileSecond = 0;
    // A marker: if set 1 were mapped, its reading of 500 would replace this with 35.
    vCO2Ptr[1][0] = 123.0;
    refresh();
    EXPECT_EQ(vCO2Ptr[1][0], 123.0);

    // An all-error CO2 set shown alone keeps its error points as they are.
    fill(1, {{20.0, E, 40.0}, {21.0, 10000.0, 50.0}});
    // Set 1 alone has no valid CO2, so its range is 0..1 against a humidity of 40..50. Put through
    // that map, 10005 would come out as 100090 and no longer be known as an error code.
    fileFirst = 0;
    refresh();
    EXPECT_EQ(vCO2Ptr[1][0], E);
    EXPECT_EQ(vCO2Ptr[1][1], 10000.0);
}

TEST_F(Stats, MappingNeverRunsPastTheValueArrays)
{
    fill(0, {{20.0, 400.0, 30.0}, {21.0, 1400.0, 80.0}});
    // The readings are overwritten after the extremes were folded, so the map stays 0.05 * CO2 +
    // 10 and each slot the loop reaches becomes 55.
    for (int k = 0; k < kMaxPoints; ++k)
        vTem2Ptr[0][k] = 900.0;
    // Marks the element just behind the last point; it changes if the mapping goes one step too
    // far.
    arr_CO2value[0][kMaxPoints] = -1.0;
    loggedLength[0] = kMaxReadings + 5; // a corrupt count must not be followed
    refresh();
    EXPECT_DOUBLE_EQ(vCO2Ptr[0][kMaxPoints - 1], 55.0);
    EXPECT_EQ(arr_CO2value[0][kMaxPoints], -1.0);

    loggedLength[0] = -3;
    CO2Value2Rh_yAxis(); // nothing to do, and nothing breaks
    EXPECT_EQ(arr_CO2value[0][kMaxPoints], -1.0);
}

} // namespace
