// The fields of the logger's answer lines, read without any panel, store or
// exchange: how fields are cut, how numbers read, and what a record line's
// fields stand for, on the captured lines of tests/data.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "link/answer_fields.h"
#include "records/reading.h"

namespace {

std::vector<std::string> fieldsOf(const char* line)
{
    std::snprintf(rxBuf, sizeof rxBuf, "%s", line);
    rxLen = static_cast<int>(std::strlen(rxBuf));
    std::vector<std::string> out;
    for (int i = 0; i < 6; ++i) {
        const char* f = nextToken(i == 0);
        out.push_back(f ? f : "<none>");
    }
    return out;
}

TEST(AnswerFields, FieldsAreCutAtSingleDelimitersAndTenCharacters)
{
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"m 300 60 C 1D11 81F5", {"m", "300", "60", "C", "1D11", "81F5"}},
        {"d\t1\n2", {"d", "1", "2", "<none>", "<none>", "<none>"}},
        {"d 235  551", {"d", "235", "<none>", "551", "<none>", "<none>"}},
        {" i A", {"<none>", "i", "A", "<none>", "<none>", "<none>"}},
        // Of 12 characters the first 10 are the field, the 11th is lost.
        {"i ABCDEFGHIJKL X", {"i", "ABCDEFGHIJ", "L", "X", "<none>", "<none>"}},
        {"", {"<none>", "<none>", "<none>", "<none>", "<none>", "<none>"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldsOf(c.line), c.fields) << c.line;
}

// An error code as long as the field allows never overflows the stored value.
TEST(AnswerFields, NumberReaders)
{
    struct Case {
        const char* field;
        int number;
        int hex;
    } cases[] = {
        {"235", 235, 0x235},  {"-52", -52, 0x52},  {"+7", 7, 7},           {"E3", 100030, 0xE3},
        {"12ab", 12, 0x12AB}, {"1D11", 1, 0x1D11}, {"1G", 1, 16},          {"81F5A7", 81, 0x81F5},
        {"abc", 0, 0xABC},    {"", 0, 0},          {"E05", 100050, 0xE05}, {"E999999999", INT_MAX, 0xE999},
    };
    for (const Case& c : cases) {
        std::snprintf(rxBuf, sizeof rxBuf, "x %s", c.field);
        nextToken(1);
        EXPECT_EQ(isNumber(), c.number) << c.field;
        std::snprintf(rxBuf, sizeof rxBuf, "x %s", c.field);
        nextToken(1);
        EXPECT_EQ(isHexNumber(), c.hex) << c.field;
    }
    EXPECT_EQ(hex2Dec('f'), 15);
    EXPECT_EQ(hex2Dec('g'), 0);
}

// Checks one kept reading against its expected text: a number, or E and
// the error code.
void expectReading(double value, const std::string& expected, const std::string& line)
{
    if (expected[0] == 'E') {
        EXPECT_TRUE(isErrorReading(value)) << line << ": " << value;
        EXPECT_EQ(errorCode(value), std::stoi(expected.substr(1))) << line;
    } else {
        EXPECT_FALSE(isErrorReading(value)) << line;
        EXPECT_NEAR(value, std::stod(expected), 1e-4) << line;
    }
}

TEST(AnswerFields, RecordLinesOfTheLoggerReadAsTheReadingsKept)
{
    std::ifstream in(TALVERION_SOURCE_DIR "/tests/data/record_lines.txt");
    ASSERT_TRUE(in.good());
    int lines = 0;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#')
            continue;
        const auto tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        const std::string wire = text.substr(0, tab);
        std::istringstream expected(text.substr(tab + 1));
        std::string t, c, h;
        expected >> t >> c >> h;

        resetAnswerFields();
        std::snprintf(rxBuf, sizeof rxBuf, "%s", wire.c_str());
        rxLen = static_cast<int>(std::strlen(rxBuf));
        ASSERT_EQ(isCommand(), 'd') << wire;
        expectReading(wireReadingTenths(isNumber()), t, wire);
        expectReading(wireReadingCO2(isNumber()), c, wire);
        expectReading(wireReadingTenths(isNumber()), h, wire);
        ++lines;
    }
    EXPECT_EQ(lines, 8);
}

} // namespace
