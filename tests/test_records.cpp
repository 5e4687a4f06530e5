// Record store: block layout and emptying one record set; what a reading is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/reading.h"
#include "records/store.h"

namespace {

constexpr double kEmpty = 0.0000001;

// Every store test starts from allocated, freshly cleared sets.
class RecordStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(allocRecordStore(), 0);
        resetRecordStore();
    }
    void TearDown() override { resetRecordStore(); }

    // Writes recognisable, set-specific content into every array and field.
    static void scribble(int set)
    {
        const double base = 100.0 * (set + 1);
        for (int k = 0; k < kMaxReadings; ++k) {
            rtcPtr[set][k] = 500000u + static_cast<unsigned>(k);
            vCO2Ptr[set][k] = base + k;
            xArrIdx[set][k] = -k;
        }
        for (int k = 0; k < kMaxPoints; ++k) {
            vTemPtr[set][k] = base + 0.5;
            vTem2Ptr[set][k] = base + 400.0;
        }
        for (int k = 0; k <= kMaxPoints; ++k)
            vRhPtr[set][k] = base + 0.25;
        loggedLength[set] = 42;
        eLength[set] = 126;
        eSampleRate[set] = 60;
        std::strcpy(eId[set], set ? "LOGGER-B" : "LOGGER-A");
        eUnit[set] = 'F';
        currDeviceId[set] = 7 + set;
    }

    // Checks that a set still holds exactly what scribble() wrote.
    static void expectScribbled(int set)
    {
        const double base = 100.0 * (set + 1);
        int bad = 0;
        for (int k = 0; k < kMaxReadings; ++k)
            bad += rtcPtr[set][k] != 500000u + static_cast<unsigned>(k) || vCO2Ptr[set][k] != base + k ||
                   xArrIdx[set][k] != -k;
        for (int k = 0; k < kMaxPoints; ++k)
            bad += vTemPtr[set][k] != base + 0.5 || vTem2Ptr[set][k] != base + 400.0;
        for (int k = 0; k <= kMaxPoints; ++k)
            bad += vRhPtr[set][k] != base + 0.25;
        EXPECT_EQ(bad, 0) << "set " << set << " was changed";
        EXPECT_EQ(loggedLength[set], 42);
        EXPECT_EQ(eLength[set], 126);
        EXPECT_EQ(eSampleRate[set], 60);
        EXPECT_STREQ(eId[set], set ? "LOGGER-B" : "LOGGER-A");
        EXPECT_EQ(eUnit[set], 'F');
        EXPECT_EQ(currDeviceId[set], 7 + set);
    }

    static void expectCleared(int set)
    {
        int bad = 0;
        for (int k = 0; k < kMaxReadings; ++k)
            bad += rtcPtr[set][k] != 0u || vCO2Ptr[set][k] != kEmpty || xArrIdx[set][k] != k + 1;
        for (int k = 0; k < kMaxPoints; ++k)
            bad += vTemPtr[set][k] != kEmpty || vTem2Ptr[set][k] != kEmpty;
        // The humidity array has one slot more than the others; it is cleared too.
        for (int k = 0; k <= kMaxPoints; ++k)
            bad += vRhPtr[set][k] != kEmpty;
        EXPECT_EQ(bad, 0) << "set " << set << " not fully cleared";
        EXPECT_EQ(xArrIdx[set][kMaxReadings - 1], 16000);
        EXPECT_EQ(loggedLength[set], 0);
        EXPECT_EQ(eLength[set], 0);
        EXPECT_EQ(eSampleRate[set], 0);
        EXPECT_STREQ(eId[set], "");
        EXPECT_EQ(eUnit[set], 'C');
        EXPECT_EQ(currDeviceId[set], 23);
    }
};

TEST_F(RecordStore, BlocksAreLaidOutOnceAndAligned)
{
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        const unsigned char* block = ldPtr[set];
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(rtcPtr[set]), block);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(vTemPtr[set]), block + 64000);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(vTem2Ptr[set]), block + 64000 + 42664);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(vRhPtr[set]), block + 64000 + 2 * 42664);
        // Humidity runs to the end of the block: room for exactly one extra value.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(vRhPtr[set] + kMaxPoints + 1), block + kBlockBytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(vTemPtr[set]) % alignof(double), 0u);
        EXPECT_EQ(vCO2Ptr[set], arr_CO2value[set]);
    }
    EXPECT_NE(ldPtr[0], ldPtr[1]);

    // A second start-up call keeps the store where it is.
    unsigned char* before[2] = {ldPtr[0], ldPtr[1]};
    EXPECT_EQ(allocRecordStore(), 0);
    EXPECT_EQ(ldPtr[0], before[0]);
    EXPECT_EQ(ldPtr[1], before[1]);
}

// Clearing one set empties all of it and leaves the other set exactly as it was.
TEST_F(RecordStore, ClearEmptiesOneSetOnly)
{
    for (const signed char set : std::initializer_list<signed char>{0, 1}) {
        SCOPED_TRACE(static_cast<int>(set));
        scribble(0);
        scribble(1);
        clearFile_InfoData(set);
        expectCleared(set);
        expectScribbled(1 - set);
    }
}

TEST_F(RecordStore, ClearWithInvalidIndexChangesNothing)
{
    for (signed char set : {static_cast<signed char>(2), static_cast<signed char>(-1), static_cast<signed char>(127),
                            static_cast<signed char>(-128)}) {
        SCOPED_TRACE(static_cast<int>(set));
        scribble(0);
        scribble(1);
        clearFile_InfoData(set);
        expectScribbled(0);
        expectScribbled(1);
    }
}

TEST_F(RecordStore, ClearForgetsAFullLengthIdentifier)
{
    std::memset(eId[0], 'X', sizeof eId[0] - 1);
    eId[0][11] = '\0';
    clearFile_InfoData(0);
    for (char c : eId[0])
        EXPECT_EQ(c, '\0');
}

// One rule for every part of the program: 10000 or more is an error point,
// and its code is what lies above 10000, as E and at least two digits.
TEST(Reading, ErrorRuleAndCode)
{
    struct Case {
        double value;
        bool error;
        const char* text; // for error points
    } cases[] = {
        {9999.99, false, ""},        {-40.0, false, ""},     {-HUGE_VAL, false, ""},  {10000.0, true, "E00"},
        {10000.00001, true, "E00"},  {10005.9, true, "E05"}, {10123.0, true, "E123"}, {1e300, true, "E999999"},
        {HUGE_VAL, true, "E999999"}, {NAN, true, "E00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(isErrorReading(c.value), c.error);
        if (c.error) {
            char text[8];
            EXPECT_EQ(formatErrorText(c.value, text, sizeof text), static_cast<int>(std::strlen(c.text)));
            EXPECT_STREQ(text, c.text);
        }
    }
}

} // namespace
