// The record file's format alone, without panels or dialogs: the value
// fields, and the golden file read into a set and written back byte for byte.
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "app_fixture.h"
#include "files/csv_format.h"
#include "files/record_format.h"
#include "local_time.h"
#include "records/clock.h"
#include "records/intake.h"
#include "records/reading.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/clock.h"

namespace {

const std::string kGolden = TALVERION_SOURCE_DIR "/tests/data/golden_set.txt";

TEST(RecordFileValues, WordsAndFields)
{
    struct Word {
        const char* word;
        double value;
    } words[] = {{"23.5", 23.5},     {"E07", 10007}, {"E", 10000}, {"E123", 10123}, {"E-5", 10000},
                 {"10000.0", 10000}, {"-4.2", -4.2}, {"+3", 3},    {"12abc", 12},   {"abc", 0},
                 {"nan", 0},         {"inf", 0},     {"e05", 0},   {"", 0}};
    for (const Word& w : words)
        EXPECT_EQ(GetFileVal(w.word), w.value) << w.word;

    struct Field {
        double value;
        signed char oneDecimal;
        const char* text;
    } fields[] = {{23.5, 1, "  23.5 "},  {850.4, 0, "   850 "}, {10000.0, 1, " E00 "},    {10000.0, 0, " E00 "},
                  {10005.9, 1, " E05 "}, {10005.9, 0, " E05 "}, {9999.96, 1, " 9999.9 "}, {9999.6, 0, "  9999 "},
                  {NAN, 1, " E00 "},     {-0.04, 1, "  -0.0 "}, {45.25001, 7, "    45 "}, {123456.0, 2, " E113456 "}};
    for (const Field& f : fields) {
        std::FILE* mem = std::tmpfile();
        ASSERT_NE(mem, nullptr);
        EXPECT_EQ(BuildFileValStr(mem, f.value, f.oneDecimal), static_cast<int>(std::strlen(f.text)));
        std::rewind(mem);
        char buf[64] = {};
        std::fgets(buf, sizeof buf, mem);
        std::fclose(mem);
        EXPECT_STREQ(buf, f.text) << f.value;
    }
}

// The store alone, dates year-month-day and "now" the day the golden file
// was saved, so that its header's date of saving comes out the same.
class RecordFormat : public ::testing::Test {
protected:
    unsigned char savedFormat = 0;
    void SetUp() override
    {
        ASSERT_EQ(allocRecordStore(), 0);
        resetRecordStore();
        savedFormat = dateFormat;
        dateFormat = 2;
        rt::setFakeNow(localTime(2024, 1, 31, 14, 25, 30));
    }
    void TearDown() override
    {
        rt::setFakeNow(std::nullopt);
        dateFormat = savedFormat;
        resetRecordStore();
    }
    static RecordFileRead readInto(signed char set, const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr) << path;
        if (!f)
            return {};
        const RecordFileRead read = readRecordSet(f, set);
        std::fclose(f);
        return read;
    }
    static std::string writtenSetZero()
    {
        std::FILE* mem = std::tmpfile();
        EXPECT_NE(mem, nullptr);
        if (!mem)
            return {};
        EXPECT_TRUE(writeRecordSet(mem));
        std::string out(static_cast<std::size_t>(std::ftell(mem)), '\0');
        std::rewind(mem);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), mem), out.size());
        std::fclose(mem);
        return out;
    }
};

TEST_F(RecordFormat, GoldenFileReadsIntoASetAndWritesBackByteForByte)
{
    const RecordFileRead read = readInto(0, kGolden);
    EXPECT_FALSE(read.overflow);
    EXPECT_EQ(read.unreadable, 0);

    EXPECT_EQ(currDeviceId[0], 23);
    EXPECT_STREQ(eId[0], "TLV001");
    EXPECT_EQ(eSampleRate[0], 90);
    EXPECT_EQ(eLength[0], 18);
    EXPECT_EQ(eUnit[0], 'C');
    ASSERT_EQ(loggedLength[0], 6);
    char date[12], time[12];
    cRtc2Rtc(rtcPtr[0][5], date, time);
    EXPECT_STREQ(date, "2024-01-31");
    EXPECT_STREQ(time, "14:33:00");
    EXPECT_EQ(vTemPtr[0][0], 23.5);
    EXPECT_EQ(errorCode(vTemPtr[0][1]), 5);
    EXPECT_EQ(errorCode(vRhPtr[0][4]), 123);
    // The extremes follow the points read, error points left out.
    EXPECT_EQ(lpMinVal[0][0], -2.5);
    EXPECT_EQ(lpMaxVal[0][1], 2000);

    EXPECT_EQ(writtenSetZero(), readFile(kGolden));
}

// A file that is read replaces the set whole; one that holds no record set
// leaves it exactly as it was.
TEST_F(RecordFormat, ReadingReplacesTheSetOrLeavesItAsItWas)
{
    readInto(1, kGolden);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/file.txt";
    auto write = [&path](const char* text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("   #7\r\nDate: 2024-01-31\r\nID= X\r\n");
    RecordFileRead read = readInto(1, path);
    EXPECT_EQ(read.refusal, "The file ends within the header of a record file.");
    EXPECT_EQ(loggedLength[1], 6);
    EXPECT_STREQ(eId[1], "TLV001");
    EXPECT_EQ(lpMaxVal[1][1], 2000);

    write("   #7\r\nDate: 2024-01-31\r\nID= X\r\nSample_Rate= 1:00\r\nTotal_Records= 3\r\nUnit: C\r\n"
          "    1  2024-01-31 10:00:00   21.0    500   40.0 \r\n");
    read = readInto(1, path);
    EXPECT_TRUE(read.refusal.empty());
    EXPECT_EQ(read.rows, 1);
    EXPECT_EQ(loggedLength[1], 1);
    EXPECT_EQ(currDeviceId[1], 7);
    EXPECT_STREQ(eId[1], "X");
    EXPECT_EQ(eSampleRate[1], 0); // a rate that does not read keeps the cleared value
    EXPECT_EQ(lpMaxVal[1][1], 500);
}

// A measurement below the lowest a file holds: the reader takes the row for
// damage, and the two writers, given such a value all the same, write the
// same bounded text, never what happens to be in memory.
TEST_F(RecordFormat, ValuesOutOfRangeAreDamageOnReadAndOneTextOnWrite)
{
    struct Word {
        const char* word;
        bool valid;
    } words[] = {{"-1e46", false}, {"-1e300", false}, {"-10000", false}, {"-9999.94", false}, {"-9999.9", true},
                 {"-58.0", true},  {"22,5", false},   {"12abc", false},  {"nan", false},      {"inf", false},
                 {"1e300", true},  {"E07", true},     {"E", true},       {"E-3", false},      {"+3", true}};
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/values.txt";
    for (const Word& w : words) {
        SCOPED_TRACE(w.word);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "   #23\r\nDate: 2024-01-31\r\nID= X\r\nSample_Rate= 00:01:00\r\nTotal_Records= 6\r\n"
                     "Unit: C\r\n    1  2024-01-31 10:00:00   21.0    500   40.0 \r\n"
                     "    2  2024-01-31 10:01:00   %s    500   40.0 \r\n",
                     w.word);
        std::fclose(f);
        const RecordFileRead read = readInto(0, path);
        EXPECT_EQ(read.rows, w.valid ? 2 : 1);
        EXPECT_EQ(read.damagedLine, w.valid ? 0 : 8);
        EXPECT_EQ(partialReadText(read), w.valid ? "" : "1 of 2 rows loaded; line 8 is damaged.");
    }

    // The same values put into the set by other means are written alike.
    struct Written {
        double value;
        const char* one; // one decimal
        const char* none;
    } values[] = {{-1e46, "-9999.9", "-9999"},  {-1e300, "-9999.9", "-9999"},   {-INFINITY, "-9999.9", "-9999"},
                  {-10000, "-9999.9", "-9999"}, {-9999.86, "-9999.9", "-9999"}, {-58.04, "-58.0", "-58"},
                  {9999.96, "9999.9", "9999"},  {1234.56, "1234.6", "1235"}};
    for (const Written& v : values) {
        SCOPED_TRACE(v.value);
        char text[kMeasurementChars];
        formatMeasurement(v.value, 1, text);
        EXPECT_STREQ(text, v.one);
        formatMeasurement(v.value, 0, text);
        EXPECT_STREQ(text, v.none);
    }
    emptyRecordSet(0);
    appendPoint(0, 0, -1e46, -1e46, -1e300);
    const std::string csv = recordSetCsv(0);
    EXPECT_NE(csv.find(",-9999.9,,-9999,,-9999.9,,"), std::string::npos) << csv;
    const std::string file = writtenSetZero();
    EXPECT_NE(file.find(" -9999.9  -9999  -9999.9 \r\n"), std::string::npos) << file;
}

} // namespace
