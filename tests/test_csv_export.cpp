// CSV export of a record set: read back by Python's csv and datetime modules
// value by value, across daylight-saving changes and under a German locale,
// and what is left on disk when the export cannot be written.
#include <QDir>
#include <QProcess>
#include <array>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "files/csv_export.h"
#include "files/csv_format.h"
#include "frame/refresh.h"
#include "rt/panel.h"
#include "test_files_fixture.h"

namespace {

// The record sets of these tests live in Berlin: two clock changes a year.
class CsvExport : public RecordSetTest {
protected:
    std::string savedTz;
    bool hadTz = false;
    void SetUp() override
    {
        RecordSetTest::SetUp();
        if (const char* tz = std::getenv("TZ")) {
            hadTz = true;
            savedTz = tz;
        }
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        RecordSetTest::TearDown();
    }

    // What Python must find: the set as JSON, with the readings the test
    // states (a number, or the code an error point must show).
    struct Expected {
        const char* time;
        const char* readings[3]; // JSON: a number or "E05"
    };
    static std::string json(int set, const std::vector<Expected>& points)
    {
        std::string id;
        for (const char* p = eId[set]; *p; ++p)
            id += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        std::string out = "{\"unit\": \"" + std::string(1, eUnit[set]) + "\", \"id\": \"" + id +
                          "\", \"interval\": " + std::to_string(eSampleRate[set]) +
                          ", \"count\": " + std::to_string(eLength[set]) +
                          ", \"device\": " + std::to_string(currDeviceId[set]) + ", \"points\": [";
        for (size_t k = 0; k < points.size(); ++k) {
            out += k ? ", " : "";
            out += "{\"time\": \"" + std::string(points[k].time) + "\", \"readings\": [";
            for (int c = 0; c < 3; ++c) {
                const char* r = points[k].readings[c];
                out += c ? ", " : "";
                out += r[0] == 'E' ? "\"" + std::string(r) + "\"" : std::string(r);
            }
            out += "]}";
        }
        return out + "]}";
    }

    // Runs the Python reader on the export; its complaints become the message.
    static void checkWithPython(const std::string& csv, const std::string& expectedJson, const std::string& jsonPath)
    {
        std::ofstream(jsonPath, std::ios::binary) << expectedJson;
        QProcess py;
        py.start("python3", {TALVERION_SOURCE_DIR "/tests/check_csv.py", QString::fromStdString(csv),
                             QString::fromStdString(jsonPath)});
        ASSERT_TRUE(py.waitForFinished(60000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString()
                                    << py.readAllStandardOutput().toStdString();
    }
};

// Evenly spaced wall-clock times, as the logger stamps them.
std::vector<std::string> wallTimes(const char* date, int hour, int minute, int stepMinutes, int n)
{
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) {
        const int m = hour * 60 + minute + k * stepMinutes;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s %02d:%02d:00", date, m / 60 % 24, m % 60);
        out.push_back(buf);
    }
    return out;
}

// The de_DE run of the suite takes this test too: a comma as the desktop's
// decimal mark must not reach the file.
class CsvExportLocale : public CsvExport {};

TEST_F(CsvExportLocale, PythonReadsBackEveryValueAndTimeStamp)
{
    // Set 0 in Celsius over the spring change (02:00-02:59 does not exist on
    // 2024-03-31), with error points: codes with two and three digits,
    // exactly 10000, and values that round at the file's precision.
    const std::vector<Point> spring = {
        {23.5, 850, 45.2},           {10005.00001, 851, 45.25001}, {10000.0, 10000.0, 10000.0},
        {-2.54, 10012.0, 45.3},      {9.96, 1999.6, 10123.0},      {-0.04, 0.4, 0.0},
        {21.0, 640.00001, 55.55001},
    };
    fillSet(0, spring, clockOf("2024-03-31", "01:20:00"), 1200, "TV-316", 'C');
    const auto t0 = wallTimes("2024-03-31", 1, 20, 20, 7);
    const std::vector<Expected> want0 = {
        {t0[0].c_str(), {"23.5", "850", "45.2"}},  {t0[1].c_str(), {"E05", "851", "45.3"}},
        {t0[2].c_str(), {"E00", "E00", "E00"}},    {t0[3].c_str(), {"-2.5", "E12", "45.3"}},
        {t0[4].c_str(), {"10.0", "2000", "E123"}}, {t0[5].c_str(), {"0.0", "0", "0.0"}},
        {t0[6].c_str(), {"21.0", "640", "55.6"}},
    };
    // Set 1 in Fahrenheit over the autumn change (02:00-02:59 of 2024-10-27
    // happens twice), an identifier that needs quoting, a download's count.
    std::vector<Point> autumn;
    for (int k = 0; k < 9; ++k)
        autumn.push_back({70.1 + k, 500.0 + k, 40.0 + k});
    fillSet(1, autumn, clockOf("2024-10-27", "01:00:00"), 1200, "A,\"B\"", 'F');
    eLength[1] = 30; // a download cut short: 9 points of 10
    const auto t1 = wallTimes("2024-10-27", 1, 0, 20, 9);
    std::vector<Expected> want1;
    std::vector<std::array<std::string, 3>> keep(9);
    for (int k = 0; k < 9; ++k) {
        keep[k] = {std::to_string(70.1 + k), std::to_string(500 + k), std::to_string(40 + k)};
        want1.push_back({t1[k].c_str(), {keep[k][0].c_str(), keep[k][1].c_str(), keep[k][2].c_str()}});
    }

    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, ""); // the user's locale, numbers included
    for (int set : {0, 1}) {
        SCOPED_TRACE(set);
        const std::string csv = docsPath("set" + std::to_string(set) + ".csv");
        std::string reason;
        ASSERT_EQ(writeCsvFile(static_cast<signed char>(set), csv, &reason), kCsvOk) << reason;
        // The JSON is written in the C locale: the expectation, not the export, is under test.
        std::setlocale(LC_NUMERIC, "C");
        checkWithPython(csv, json(set, set == 0 ? want0 : want1), docsPath("set.json"));
        std::setlocale(LC_ALL, "");
    }
    std::setlocale(LC_ALL, before.c_str());
    std::setlocale(LC_NUMERIC, "C");
}

// The offsets around both changes, as a reader of the file sees them.
TEST_F(CsvExport, TimeStampsCarryTheOffsetInForce)
{
    const struct {
        const char* date;
        const char* time;
        const char* iso;
    } cases[] = {
        {"2024-01-31", "14:25:30", "2024-01-31T14:25:30+01:00"},
        {"2024-06-15", "12:30:45", "2024-06-15T12:30:45+02:00"},
        {"2024-03-31", "01:59:59", "2024-03-31T01:59:59+01:00"},
        {"2024-03-31", "02:30:00", "2024-03-31T02:30:00+01:00"}, // skipped: the offset before
        {"2024-03-31", "03:00:00", "2024-03-31T03:00:00+02:00"},
        {"2024-10-27", "02:30:00", "2024-10-27T02:30:00+02:00"}, // twice: the earlier
        {"2024-10-27", "03:00:00", "2024-10-27T03:00:00+01:00"},
        {"2000-01-01", "00:00:00", "2000-01-01T00:00:00+01:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoLocalTime(clockOf(c.date, c.time)), c.iso);
}

TEST_F(CsvExport, AFailedExportLeavesNothingBehind)
{
    fillSet(0, {{23.5, 850, 45.2}}, clockOf("2024-01-31", "14:25:30"), 60);
    const std::string folder = docsPath("out");
    std::filesystem::create_directories(folder + "/taken.csv");
    const struct {
        const char* name;
        std::string path;
        int code;
    } cases[] = {
        {"folder missing", docsPath("missing/set.csv"), kCsvCannotCreate},
        {"a folder in the way", folder + "/taken.csv", kCsvWriteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(writeCsvFile(0, c.path, &reason), c.code);
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(docsPath("missing")));
    // Only the folder that was in the way: no temporary file is left.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(e.path().filename(), "taken.csv");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// The menu items: dimmed while a set holds no points, a dialog, a message.
TEST_F(CsvExport, MenuExportsTheChosenSet)
{
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    EXPECT_TRUE(rt::GetMenuDimmed(bar, MENU_CSV_1));
    EXPECT_TRUE(rt::GetMenuDimmed(bar, MENU_CSV_2));
    fillSet(1, {{23.5, 850, 45.2}, {23.6, 851, 45.3}}, clockOf("2024-01-31", "14:25:30"), 60, "SECOND");
    showRecordSets(1, 1);
    EXPECT_TRUE(rt::GetMenuDimmed(bar, MENU_CSV_1));
    EXPECT_FALSE(rt::GetMenuDimmed(bar, MENU_CSV_2));

    const std::string path = docsPath("second.csv");
    prompts.paths = {path};
    ExportCsvCallBack(bar, MENU_CSV_2, nullptr, hMainPanel);
    ASSERT_EQ(prompts.count(rt::Prompt::FileSave), 1);
    EXPECT_EQ(prompts.seen[0].title, "Export set 2 as CSV");
    // Where the file went: on the status line and in a box that names it.
    EXPECT_EQ(status(), "CSV export completed. " + path);
    ASSERT_EQ(prompts.count(rt::Prompt::Choice), 1);
    EXPECT_EQ(prompts.seen[1].text, "CSV export completed.");
    EXPECT_EQ(prompts.seen[1].detail, path);
    EXPECT_EQ(prompts.seen[1].buttons.at(0), "OK");
    const std::string text = readFile(path);
    EXPECT_NE(text.find("\r\n2,2024-01-31T14:26:30+01:00,23.6,,851,,45.3,,SECOND,60,6,23\r\n"), std::string::npos)
        << text;

    // A folder that cannot be written: a red status and the reason in a box.
    prompts.seen.clear();
    prompts.paths = {docsPath("missing/second.csv")};
    ExportCsvCallBack(bar, MENU_CSV_2, nullptr, hMainPanel);
    EXPECT_EQ(status(), "CSV Export Error! ");
    EXPECT_EQ(statusColor(), kColorRed);
    ASSERT_EQ(prompts.count(rt::Prompt::Message), 1);
    EXPECT_EQ(prompts.seen.back().title, "CSV Export Error! ");

    // Set 1 holds nothing: the command says so instead of writing a header alone.
    prompts.seen.clear();
    ExportCsvCallBack(bar, MENU_CSV_1, nullptr, hMainPanel);
    EXPECT_EQ(prompts.count(rt::Prompt::FileSave), 0);
    EXPECT_EQ(prompts.count(rt::Prompt::Message), 1);
}

} // namespace
