// The INI kit on its own: names found without regard to case, raw values and
// the integer rule, and the round trip of a file through read and write.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "rt/ini.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    rt::IniText ini = rt::Ini_New(0);
    void TearDown() override { rt::Ini_Dispose(ini); }

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    void write(const std::string& p, const std::string& text) const { std::ofstream(p, std::ios::binary) << text; }
    std::string read(const std::string& p) const
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(IniTest, NamesWithoutRegardToCaseValuesRawIntegersStrict)
{
    const std::string p = path("a.ini");
    write(p, "[General]\nDate Format = Y-M-D\nPath = C:\\Data Files\\\n[Numbers]\n"
             "a = 12\nb =  -7  \nc = 12x\nd = 0x10\ne = 99999999999\nf =\n");
    ASSERT_EQ(rt::Ini_ReadFromFile(ini, p), 0);
    EXPECT_EQ(rt::Ini_NumberOfSections(ini), 2);
    EXPECT_EQ(rt::Ini_NumberOfItems(ini, "GENERAL"), 2);

    const char* raw = nullptr;
    ASSERT_EQ(rt::Ini_GetPointerToRawString(ini, "general", "date format", &raw), 1);
    EXPECT_STREQ(raw, "Y-M-D");
    ASSERT_EQ(rt::Ini_GetPointerToRawString(ini, "General", "PATH", &raw), 1);
    EXPECT_STREQ(raw, "C:\\Data Files\\"); // backslashes are not escapes
    EXPECT_EQ(rt::Ini_GetPointerToRawString(ini, "General", "Missing", &raw), 0);

    struct Case {
        const char* key;
        int found;
        int value;
    } cases[] = {{"a", 1, 12}, {"B", 1, -7}, {"c", 0, 0}, {"d", 0, 0}, {"e", 0, 0}, {"f", 0, 0}, {"g", 0, 0}};
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(rt::Ini_GetInt(ini, "numbers", c.key, &v), c.found) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
}

TEST_F(IniTest, ReadAndWrittenBackTheFileKeepsCommentsOrderAndEndsLinesWithCrLf)
{
    const std::string p = path("b.ini");
    write(p, "; the program's settings\n\n[Second]\n; why this port\nPort = 3\nName = x\n[First]\nRate = 2\n");
    ASSERT_EQ(rt::Ini_ReadFromFile(ini, p), 0);
    ASSERT_EQ(rt::Ini_PutInt(ini, "second", "port", 6), 1);
    ASSERT_EQ(rt::Ini_PutInt(ini, "First", "New", 1), 1);
    ASSERT_EQ(rt::Ini_WriteToFile(ini, p), 0);
    const std::string once = read(p);
    EXPECT_EQ(once, "; the program's settings\r\n\r\n[Second]\r\n; why this port\r\nPort = 6\r\nName = x\r\n\r\n"
                    "[First]\r\nRate = 2\r\nNew = 1\r\n\r\n");

    // What the kit writes, it reads back to the same text.
    rt::IniText again = rt::Ini_New(0);
    ASSERT_EQ(rt::Ini_ReadFromFile(again, p), 0);
    ASSERT_EQ(rt::Ini_WriteToFile(again, p), 0);
    rt::Ini_Dispose(again);
    EXPECT_EQ(read(p), once);
}

// Keys under an explicit empty header stay in that section when the file is
// written back, not in the section above them.
TEST_F(IniTest, KeysUnderAnEmptyHeaderKeepTheirSection)
{
    const std::string p = path("c.ini");
    write(p, "[COMPort]\nCOMPortNo = 3\n[]\nCOM5 = /dev/ttyUSB9\n");
    ASSERT_EQ(rt::Ini_ReadFromFile(ini, p), 0);
    ASSERT_EQ(rt::Ini_PutInt(ini, "COMPort", "COMPortNo", 5), 1);
    ASSERT_EQ(rt::Ini_WriteToFile(ini, p), 0);

    rt::IniText again = rt::Ini_New(0);
    ASSERT_EQ(rt::Ini_ReadFromFile(again, p), 0);
    const char* raw = nullptr;
    EXPECT_EQ(rt::Ini_GetPointerToRawString(again, "COMPort", "COM5", &raw), 0);
    ASSERT_EQ(rt::Ini_GetPointerToRawString(again, "", "COM5", &raw), 1);
    EXPECT_STREQ(raw, "/dev/ttyUSB9");
    EXPECT_EQ(rt::Ini_NumberOfItems(again, "COMPort"), 1);
    rt::Ini_Dispose(again);
}

// A header line that never closes is no header: the keys below it stay in
// the section above, and write-back keeps them there and keeps the line.
TEST_F(IniTest, AHeaderWithoutItsBracketLeavesTheKeysBelowInTheirSection)
{
    const std::string p = path("d.ini");
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol);
        write(p,
              std::string("[COMPort]") + eol + "COMPortNo = 3" + eol + "[Devices" + eol + "COM5 = /dev/ttyUSB9" + eol);
        ASSERT_EQ(rt::Ini_ReadFromFile(ini, p), 0);
        const char* raw = nullptr;
        ASSERT_EQ(rt::Ini_GetPointerToRawString(ini, "COMPort", "COM5", &raw), 1);
        EXPECT_STREQ(raw, "/dev/ttyUSB9");
        ASSERT_EQ(rt::Ini_PutInt(ini, "COMPort", "COMPortNo", 5), 1);
        ASSERT_EQ(rt::Ini_WriteToFile(ini, p), 0);
        EXPECT_EQ(read(p), "[COMPort]\r\nCOMPortNo = 5\r\n;[Devices\r\nCOM5 = /dev/ttyUSB9\r\n\r\n");
    }
}

TEST_F(IniTest, WhatIsNotASettingsFileIsRefused)
{
    EXPECT_LT(rt::Ini_ReadFromFile(ini, path("missing.ini")), 0);
    const std::string p = path("binary.ini");
    write(p, std::string("[General]\nA = 1\n\0\1\2", 19));
    EXPECT_LT(rt::Ini_ReadFromFile(ini, p), 0);
    EXPECT_LT(rt::Ini_WriteToFile(ini, path("no-such-folder/x.ini")), 0);
}

} // namespace
