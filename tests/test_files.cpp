// The record text file: saving set 0 byte for byte, loading into either set,
// and what the user sees when a file is odd or cannot be written.
#include <clocale>
#include <cmath>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>

#include "files/record_file.h"
#include "rt/table.h"
#include "table/table_view.h"
#include "test_files_fixture.h"

namespace {

using rt::Prompt;

const std::vector<Point> kGoldenPoints = {
    {23.5, 850, 45.2},     {10005.00001, 851, 45.25001}, {10000.0, 10000.0, 10000.0},
    {-2.5, 10012.0, 45.3}, {9.96, 1999.6, 10123.0},      {0.04, 0.4, 0.0},
};

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string header(int records, const char* id = "TLV001", const char* rate = "00:01:00", char unit = 'C')
{
    return std::string("   #23\r\nDate: 2024-01-31\r\nID= ") + id + "\r\nSample_Rate= " + rate +
           "\r\nTotal_Records= " + std::to_string(records) + "\r\nUnit: " + unit + "\r\n";
}

std::string row(int n, const char* date, const char* time, const char* t, const char* c, const char* h)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%5d  %10s %8s  %s  %s  %s \r\n", n, date, time, t, c, h);
    return buf;
}

class RecordFile : public RecordSetTest {
protected:
    // Saves set 0 through the Save command to `path`, answering the dialog.
    void save(const std::string& path)
    {
        prompts.answers = {1, 1};
        prompts.paths = {path};
        SaveFileCallBack(hMainPanel, MENU_SAVE, nullptr, hMainPanel);
    }
    // Loads `path` through the Load command of the given menu item.
    void load(const std::string& path, int item)
    {
        prompts.answers = {1};
        prompts.paths = {path};
        LoadFileCallBack(hMainPanel, item, nullptr, hMainPanel);
    }
    int boxes(const std::string& title) const
    {
        int n = 0;
        for (const auto& p : prompts.seen)
            n += p.kind == Prompt::Message && p.title == title;
        return n;
    }
};

TEST_F(RecordFile, SaveWritesTheGoldenFileAndEndsTheUnsavedState)
{
    fillSet(0, kGoldenPoints, clockOf("2024-01-31", "14:25:30"), 90);
    currDeviceId[0] = 7;
    loggerDownloaded = 1;
    file1Saved = 0;
    std::snprintf(fileName, sizeof fileName, "*.txt");
    fileSecond = 1; // set 1 shown in the table does not change what is saved
    update_table(1);

    const std::string path = docsPath("Documents/saved.txt");
    save(path);

    ASSERT_EQ(prompts.count(Prompt::FileSave), 1);
    const Prompt& dialog = prompts.seen.front();
    EXPECT_EQ(dialog.title, "Save File");
    EXPECT_EQ(dialog.text, "ASCII files(*.txt)");
    EXPECT_EQ(dialog.directory, docsPath("Documents"));
    EXPECT_EQ(dialog.defaultName, "TLV001_2024-01-31.txt") << "the logger and the day of its first reading";
    EXPECT_TRUE(rt::fileExists(docsPath("Documents"))) << "the default folder is made on demand";
    EXPECT_EQ(prompts.count(Prompt::Confirm), 0);

    const std::string written = readFile(path);
    EXPECT_EQ(written, readFile(TALVERION_SOURCE_DIR "/tests/data/golden_set.txt"));
    const std::string example = "    1  2024-01-31 14:25:30   23.5    850   45.2 \r\n";
    EXPECT_NE(written.find(example), std::string::npos);
    EXPECT_EQ(example.size(), 48u + 2u);

    EXPECT_EQ(currDeviceId[0], 23);
    EXPECT_EQ(status(), "Save file completed.");
    EXPECT_EQ(statusColor(), kColorBlue);
    EXPECT_EQ(loggerDownloaded, 0);
    EXPECT_EQ(file1Saved, 1);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_0), path);
    // The table shows set 0 again, listed under its new name.
    EXPECT_EQ(rt::GetListItemLabel(hMainPanel, MAINPANEL_SELECTOR, rt::GetCtrlIndex(hMainPanel, MAINPANEL_SELECTOR)),
              path);
}

TEST(RecordFileValues, TheNameOfARecordingIsItsLoggerAndItsDays)
{
    const unsigned int day = clockOf("2025-03-01", "08:00:00");
    const struct {
        std::string id;
        unsigned int first, last;
        const char* name;
    } cases[] = {
        {"TV-316", day, day + 3600, "TV-316_2025-03-01"},
        {"TV-316", day, day + 6 * 86400, "TV-316_2025-03-01_to_2025-03-07"},
        {"A/B:C*", day, day, "A_B_C__2025-03-01"}, // nothing that names a folder or a pattern
        {"", day, day, "logger_2025-03-01"},
        {"..", day, day, "logger_2025-03-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordingFileName(c.id, c.first, c.last), c.name) << c.id;
}

TEST_F(RecordFile, SaveOfASavedSetKeepsItsName)
{
    // Set 0 holding a loaded file: saving writes it but leaves its name
    // field alone.
    fillSet(0, kGoldenPoints, clockOf("2024-01-31", "14:25:30"), 90);
    rt::SetCtrlText(hMainPanel, MAINPANEL_NAME_0, "/earlier/name.txt");
    const std::string path = docsPath("saved.txt");
    save(path);
    EXPECT_EQ(readFile(path), readFile(TALVERION_SOURCE_DIR "/tests/data/golden_set.txt"));
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_0), "/earlier/name.txt");
    EXPECT_EQ(status(), "Save file completed.");
}

// A set 0 without points has nothing to save: the user is told so, no
// dialog opens and no file is written, whatever set 1 holds.
TEST_F(RecordFile, SaveWithNoPointsInSetZeroWritesNoFile)
{
    struct Case {
        const char* name;
        bool first, connected;
    } cases[] = {
        {"only set 1 loaded", false, false},
        {"set 0 flagged but empty", true, false},
        {"logger connected, nothing downloaded", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.seen.clear();
        fillSet(1, kGoldenPoints, 0, 60);
        fillSet(0, {}, 0, 60);
        eLength[0] = 900; // a logger's count does not make points
        fileFirst = c.first;
        loggerConnected = c.connected;
        save(docsPath("nothing.txt"));
        EXPECT_EQ(prompts.count(Prompt::FileSave), 0);
        EXPECT_FALSE(rt::fileExists(docsPath("nothing.txt")));
        EXPECT_EQ(statusColor(), kColorRed);
        EXPECT_EQ(status(), "Nothing to save: set 1 holds no points.");
        ASSERT_EQ(boxes("Warning!"), 1);
        EXPECT_EQ(prompts.seen.back().text, status());
    }
    loggerConnected = 0;
}

TEST_F(RecordFile, ReplaceQuestionAndCancel)
{
    fillSet(0, kGoldenPoints, 0, 60);
    const std::string path = docsPath("there.txt");
    writeText(path, "keep me");

    // Declined: nothing written, status line left empty.
    prompts.answers = {1, 0};
    prompts.paths = {path};
    SaveFileCallBack(hMainPanel, MENU_SAVE, nullptr, hMainPanel);
    ASSERT_EQ(prompts.count(Prompt::Confirm), 1);
    EXPECT_EQ(prompts.seen.back().title, "Warning!");
    EXPECT_EQ(prompts.seen.back().text, "File  " + path + "  existed. Replace it?");
    EXPECT_EQ(readFile(path), "keep me");
    EXPECT_EQ(status(), "");

    // Dialog cancelled: no question at all.
    prompts.seen.clear();
    prompts.answers = {0};
    SaveFileCallBack(hMainPanel, MENU_SAVE, nullptr, hMainPanel);
    EXPECT_EQ(prompts.count(Prompt::Confirm), 0);
    EXPECT_EQ(readFile(path), "keep me");

    // Accepted: replaced.
    save(path);
    EXPECT_EQ(readFile(path).substr(0, 6), "   #23");
}

TEST_F(RecordFile, TheUnsavedDownloadQuestionOffersSaveAndGoesOnOnlyWhenSaved)
{
    fillSet(0, kGoldenPoints, clockOf("2024-01-31", "14:25:30"), 90);
    loggerDownloaded = 1;
    file1Saved = 0;
    const std::string saved = docsPath("kept.txt");
    const std::string unwritable = docsPath("no such folder/kept.txt");
    // Save... whose file box is cancelled or whose file is not written keeps
    // the download and stops the command; Save... that wrote the file goes on
    // to the command (here: Load's file box).
    const struct {
        const char* what;
        std::deque<int> answers;
        std::string path;
        bool goesOn;
    } cases[] = {
        {"save cancelled", {3, 0}, "", false},
        {"save failed", {3, 1}, unwritable, false},
        {"saved", {3, 1, 0}, saved, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.seen.clear();
        prompts.answers = c.answers;
        prompts.paths.clear();
        if (!c.path.empty())
            prompts.paths = {c.path};
        LoadFileCallBack(hMainPanel, MENU_LOAD_1, nullptr, hMainPanel);
        ASSERT_GE(prompts.seen.size(), 2u);
        const Prompt& question = prompts.seen[0];
        EXPECT_EQ(question.kind, Prompt::Choice);
        EXPECT_EQ(question.text, "The Data will be cleared! Are you Sure?");
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"Yes", "No", "Save..."}));
        EXPECT_EQ(question.escapeButton, 2) << "Escape keeps the download";
        EXPECT_EQ(prompts.seen[1].title, "Save File");
        EXPECT_EQ(prompts.count(Prompt::FileOpen), c.goesOn ? 1 : 0);
        EXPECT_EQ(loggerDownloaded, c.goesOn ? 0 : 1);
        EXPECT_EQ(loggedLength[0], static_cast<int>(kGoldenPoints.size()));
    }
    EXPECT_EQ(readFile(saved), readFile(TALVERION_SOURCE_DIR "/tests/data/golden_set.txt"));
}

TEST_F(RecordFile, SaveThatFailsWhileWritingKeepsTheDownloadUnsaved)
{
    // /dev/full takes the file open but fails every write: the disk is full.
    fillSet(0, kGoldenPoints, 0, 60);
    loggerDownloaded = 1;
    file1Saved = 0;
    std::snprintf(fileName, sizeof fileName, "*.txt");
    setFile_description(0);
    save("/dev/full");

    EXPECT_NE(status(), "Save file completed.");
    EXPECT_EQ(statusColor(), kColorRed);
    ASSERT_EQ(boxes("File Save Error! "), 1);
    for (const auto& p : prompts.seen) {
        if (p.kind == Prompt::Message) {
            EXPECT_EQ(p.text.rfind("/dev/full\n", 0), 0u) << p.text;
        }
    }
    EXPECT_EQ(loggerDownloaded, 1);
    EXPECT_EQ(file1Saved, 0);
    EXPECT_STREQ(fileName, "*.txt");
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_0), "*.txt");

    // A file that cannot be created at all.
    prompts.seen.clear();
    save(docsPath("no/such/folder/x.txt"));
    ASSERT_EQ(boxes("File Open Error! "), 1);
    EXPECT_EQ(prompts.seen.back().text,
              docsPath("no/such/folder/x.txt") + "\nThe file was not written: No such file or directory.");
    EXPECT_EQ(status(), "File Open Error! No such file or directory.");
    EXPECT_EQ(loggerDownloaded, 1);
}

TEST_F(RecordFile, FullSetRoundTrip)
{
    std::vector<Point> pts(kMaxPoints);
    for (int k = 0; k < kMaxPoints; ++k) {
        pts[k] = {(k % 600 - 100) / 10.0, 300.0 + k % 4000, (k % 1000) / 10.0};
        if (k % 97 == 0)
            pts[k].temp = 10000.0 + k % 100;
        if (k % 89 == 0)
            pts[k].rh = 10000.0;
    }
    fillSet(0, pts, clockOf("2023-12-31", "23:00:00"), 3600, "LONGID12345", 'F');
    const std::string path = docsPath("full.txt");
    save(path);
    const std::string first = readFile(path);

    load(path, MENU_LOAD_2);
    EXPECT_EQ(status(), "File Open OK.");
    EXPECT_EQ(fileSecond, 1);
    ASSERT_EQ(loggedLength[1], kMaxPoints);
    EXPECT_EQ(eLength[1], kMaxPoints * 3);
    EXPECT_EQ(eSampleRate[1], 3600);
    EXPECT_STREQ(eId[1], "LONGID12345");
    EXPECT_EQ(eUnit[1], 'F');
    EXPECT_EQ(currDeviceId[1], 23);
    for (int k = 0; k < kMaxPoints; ++k) {
        ASSERT_EQ(rtcPtr[1][k], rtcPtr[0][k]) << k;
        ASSERT_EQ(vTemPtr[1][k], vTemPtr[0][k]) << k;
        ASSERT_EQ(vTem2Ptr[1][k], vTem2Ptr[0][k]) << k;
        ASSERT_EQ(vRhPtr[1][k], vRhPtr[0][k]) << k;
    }
    // The table shows the loaded set; the statistics took it in.
    EXPECT_EQ(rt::GetNumTableRows(hMainPanel, MAINPANEL_TABLE), kMaxPoints);
    EXPECT_EQ(rt::GetTableColumnHeading(hMainPanel, MAINPANEL_TABLE, 4), "Temp.(F)");
    EXPECT_EQ(lpMaxVal[1][1], 4299.0);

    // Set 1 cannot be saved directly; load it into set 0 and save again:
    // the same bytes.
    load(path, MENU_LOAD_1);
    save(docsPath("again.txt"));
    EXPECT_EQ(readFile(docsPath("again.txt")), first);
}

// What a file holds decides what is loaded and what the user is told: the
// whole file, the rows before a damaged line, or nothing at all, when there
// is no record file's header or no row, and the set stays as it was.
TEST_F(RecordFile, LoadingOddFiles)
{
    const std::string r1 = row(1, "2024-01-31", "10:00:00", "21.0", "500", "40.0");
    const std::string r2 = row(2, "2024-01-31", "10:01:00", "E07", "10000", "10000.0");
    const std::string r3 = row(3, "2024-01-31", "10:02:00", "22.0", "520", "41.0");
    const std::string r4 = row(4, "2024-01-31", "10:03:00", "22.5", "530", "42.0");
    std::string random;
    for (int k = 0; k < 600; ++k)
        random += static_cast<char>((k * 7919 + 13) % 256);
    constexpr int kKept = -1; // refused: the set keeps what it held
    struct Case {
        const char* name;
        std::string text;
        int points;          // loaded, or kKept
        std::string status;  // the status line; its colour is blue only for "File Open OK."
        const char* box;     // title of the box, nullptr for none
        std::string boxText; // what the box says after the path
        unsigned int stamp1; // time stamp of point 2 (index 1), when loaded
    } cases[] = {
        {"complete", header(12) + r1 + r2 + r3 + r4, 4, "File Open OK.", nullptr, "",
         clockOf("2024-01-31", "10:01:00")},
        {"interrupted download", header(30) + r1 + r2 + r3, 3, "File Open Error! ", "File Open Error! ",
         "\nThe header counts 30 readings; the file holds 3 points (three readings each).",
         clockOf("2024-01-31", "10:01:00")},
        {"empty line amid the rows", header(12) + r1 + r2 + r3 + "\r\n" + r4, 3,
         "3 of 4 rows loaded; line 10 is damaged.", "Warning!", "\n3 of 4 rows loaded; line 10 is damaged.",
         clockOf("2024-01-31", "10:01:00")},
        {"empty lines at the end", header(12) + r1 + r2 + r3 + r4 + "\r\n  \r\n", 4, "File Open OK.", nullptr, "",
         clockOf("2024-01-31", "10:01:00")},
        {"row with five fields", header(12) + r1 + r2 + "    3  2024-01-31 10:02:00  22.0  520\r\n" + r4, 2,
         "2 of 4 rows loaded; line 9 is damaged.", "Warning!", "\n2 of 4 rows loaded; line 9 is damaged.",
         clockOf("2024-01-31", "10:01:00")},
        {"decimal comma", header(12) + r1 + r2 + row(3, "2024-01-31", "10:02:00", "22,0", "520", "41.0") + r4, 2,
         "2 of 4 rows loaded; line 9 is damaged.", "Warning!", "\n2 of 4 rows loaded; line 9 is damaged.",
         clockOf("2024-01-31", "10:01:00")},
        {"line ends without CR and no final line end",
         header(6) + "    1  2024-01-31 10:00:00 21.0 500 40.0\n" + "    2  2024-01-31 10:01:00 E07 10000 10000.0", 2,
         "File Open OK.", nullptr, "", clockOf("2024-01-31", "10:01:00")},
        {"bad time: stamp 0, and said so", header(6) + r1 + row(2, "2024-01-31", "25:01:00", "E07", "10000", "10000.0"),
         2, "File Open Error! ", "File Open Error! ",
         "\nThe date or time of 1 row could not be read; it is shown at 2000-01-01 00:00:00.", 0},
        {"empty file", "", kKept, "File Open Error! The file is empty.", "File Open Error! ", "\nThe file is empty.",
         0},
        {"random bytes", random, kKept,
         "File Open Error! Line 1 is not the first line of a record file (# and the device number).",
         "File Open Error! ", "\nLine 1 is not the first line of a record file (# and the device number).", 0},
        {"header only", header(0), kKept, "File Open Error! The file holds no rows.", "File Open Error! ",
         "\nThe file holds no rows.", 0},
        {"short header", "   #23\r\nDate: 2024-01-31\r\nID= ABC\r\n", kKept,
         "File Open Error! The file ends within the header of a record file.", "File Open Error! ",
         "\nThe file ends within the header of a record file.", 0},
        {"no row that can be read", header(3) + "    1  2024-01-31 10:00:00 warm 500 40.0\r\n" + r2, kKept,
         "File Open Error! Line 7 is damaged; the file holds no row that can be read.", "File Open Error! ",
         "\nLine 7 is damaged; the file holds no row that can be read.", 0},
    };
    const std::vector<Point> held = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillSet(1, held, 1000, 60, "HELD");
        fileSecond = 0; // a set that was not shown is not shown after a refusal either
        prompts.seen.clear();
        const std::string path = docsPath("odd.txt");
        writeText(path, c.text);
        load(path, MENU_LOAD_2);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(statusColor(), c.status == "File Open OK." ? kColorBlue : kColorRed);
        const int messages = prompts.count(Prompt::Message);
        ASSERT_EQ(messages, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(prompts.seen.back().title, c.box);
            EXPECT_EQ(prompts.seen.back().text, path + c.boxText);
        }
        if (c.points == kKept) {
            EXPECT_EQ(loggedLength[1], 7);
            EXPECT_STREQ(eId[1], "HELD");
            EXPECT_EQ(vTemPtr[1][6], 4.0);
            EXPECT_EQ(fileSecond, 0);
            continue;
        }
        EXPECT_EQ(fileSecond, 1);
        EXPECT_EQ(loggedLength[1], c.points);
        EXPECT_EQ(rt::GetNumTableRows(hMainPanel, MAINPANEL_TABLE), std::max(c.points, 5));
        if (c.points >= 2) {
            EXPECT_EQ(rtcPtr[1][1], c.stamp1);
            EXPECT_EQ(vTemPtr[1][1], 10007.0);
            EXPECT_EQ(vTem2Ptr[1][1], 10000.0);
            EXPECT_EQ(vRhPtr[1][1], 10000.0);
            EXPECT_EQ(rt::GetTableCellVal(hMainPanel, MAINPANEL_TABLE, 4, 2), "E07  ");
            EXPECT_EQ(rt::GetTableCellVal(hMainPanel, MAINPANEL_TABLE, 5, 2), "E00  ");
        }
    }
}

// A file saved under any date order loads with its own time stamps, whatever
// order is configured when it is loaded; the file on disk keeps its order.
TEST_F(RecordFile, FileSavedUnderAnotherDateOrderKeepsItsTimeStamps)
{
    fillSet(0, kGoldenPoints, clockOf("2024-01-31", "14:25:30"), 90);
    const std::string path = docsPath("order.txt");
    for (const unsigned char savedIn : std::initializer_list<unsigned char>{0, 1, 2})
        for (const unsigned char loadedIn : std::initializer_list<unsigned char>{0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "saved " << int(savedIn) << " loaded " << int(loadedIn));
            prompts.seen.clear();
            dateFormat = savedIn;
            save(path);
            const std::string before = readFile(path);
            dateFormat = loadedIn;
            load(path, MENU_LOAD_2);
            ASSERT_EQ(loggedLength[1], 6);
            EXPECT_EQ(status(), "File Open OK.");
            EXPECT_EQ(statusColor(), kColorBlue);
            EXPECT_EQ(boxes("File Open Error! "), 0);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(rtcPtr[1][k], rtcPtr[0][k]) << k;
            EXPECT_EQ(readFile(path), before);
        }
}

// Which order a file is read in: the rows of one file share one order, the
// one that reads them all; where day and month cannot be told apart, the
// date of saving in the header decides, else the configured order holds.
TEST_F(RecordFile, DateOrderOfAFileIsTheOneThatReadsItsRows)
{
    const std::string path = docsPath("dates.txt");
    auto file = [](const char* saved, std::initializer_list<const char*> dates) {
        std::string text = "   #23\r\nDate: " + std::string(saved) +
                           "\r\nID= X\r\nSample_Rate= 00:01:00\r\nTotal_Records= " + std::to_string(dates.size() * 3) +
                           "\r\nUnit: C\r\n";
        int n = 0;
        for (const char* d : dates) {
            ++n;
            text += row(n, d, "10:00:00", "21.0", "500", "40.0");
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        unsigned char configured;
        std::vector<const char*> expect; // year-month-day of each point
    } cases[] = {
        {"day and month told apart by one row",
         file("xx", {"12-01-2024", "13-01-2024"}),
         0,
         {"2024-01-12", "2024-01-13"}},
        {"year first", file("xx", {"2024-05-03"}), 1, {"2024-05-03"}},
        {"undecided: month-day-year configured", file("xx", {"05-03-2024"}), 0, {"2024-05-03"}},
        {"undecided: day-month-year configured", file("xx", {"05-03-2024"}), 1, {"2024-03-05"}},
        {"the date of saving tells them apart", file("31-01-2024", {"05-03-2024"}), 0, {"2024-03-05"}},
        {"undecided, year first configured: the program's default",
         file("2024-01-31", {"05-03-2024"}),
         2,
         {"2024-05-03"}},
        {"the configured order reads them all", file("xx", {"2024-01-12"}), 2, {"2024-01-12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.seen.clear();
        writeText(path, c.text);
        dateFormat = c.configured;
        load(path, MENU_LOAD_2);
        ASSERT_EQ(loggedLength[1], static_cast<int>(c.expect.size()));
        EXPECT_EQ(status(), "File Open OK.");
        for (size_t k = 0; k < c.expect.size(); ++k)
            EXPECT_EQ(rtcPtr[1][k], clockOf(c.expect[k], "10:00:00")) << k;
    }
}

// Dates that no order reads are never taken silently as the clock's first
// second: the rows are loaded, and a red status and the box say so.
TEST_F(RecordFile, DatesThatFitNoOrderAreReported)
{
    const std::string path = docsPath("bad.txt");
    writeText(path, header(9) + row(1, "2024-01-31", "10:00:00", "21.0", "500", "40.0") +
                        row(2, "2024-13-45", "10:01:00", "21.0", "500", "40.0") +
                        row(3, "31-31-2024", "10:02:00", "21.0", "500", "40.0"));
    load(path, MENU_LOAD_2);
    ASSERT_EQ(loggedLength[1], 3);
    EXPECT_EQ(rtcPtr[1][0], clockOf("2024-01-31", "10:00:00"));
    EXPECT_EQ(status(), "File Open Error! ");
    EXPECT_EQ(statusColor(), kColorRed);
    ASSERT_EQ(boxes("File Open Error! "), 1);
    EXPECT_EQ(prompts.seen.back().text,
              path + "\nThe date or time of 2 rows could not be read; they are shown at 2000-01-01 00:00:00.");
}

// E and the code round-trip as they were written; a reading of exactly 10000
// is the error point E00 everywhere, and is written so.
TEST_F(RecordFile, ErrorPointsRoundTripAsTheyWereWritten)
{
    const std::string path = docsPath("codes.txt");
    writeText(path, header(9) + row(1, "2024-01-31", "10:00:00", "E00", "E05", "10000.0") +
                        row(2, "2024-01-31", "10:01:00", "21.0", "10000", "E123") +
                        row(3, "2024-01-31", "10:02:00", "21.5", "501", "40.0"));
    load(path, MENU_LOAD_1);
    EXPECT_EQ(status(), "File Open OK.");
    EXPECT_EQ(rt::GetTableCellVal(hMainPanel, MAINPANEL_TABLE, 4, 1), "E00  ");
    save(docsPath("again.txt"));
    const std::string again = readFile(docsPath("again.txt"));
    EXPECT_NE(again.find("    1  2024-01-31 10:00:00  E00  E05  E00 \r\n"), std::string::npos) << again;
    EXPECT_NE(again.find("    2  2024-01-31 10:01:00   21.0  E00  E123 \r\n"), std::string::npos) << again;
    EXPECT_EQ(again.find("10000"), std::string::npos);
}

TEST_F(RecordFile, OversizedFilesStayWithinTheStore)
{
    // More rows than a set holds, and an identifier longer than its field.
    std::string text = header((kMaxPoints + 10) * 3, "ABCDEFGHIJKLMNOP");
    for (int k = 0; k < kMaxPoints + 10; ++k)
        text += row(k + 1, "2024-01-31", "10:00:00", "21.0", "500", "40.0");
    const std::string path = docsPath("big.txt");
    writeText(path, text);
    load(path, MENU_LOAD_2);
    EXPECT_EQ(loggedLength[1], kMaxPoints);
    EXPECT_STREQ(eId[1], "ABCDEFGHIJK");
    // The spare slot behind the last humidity keeps its cleared value.
    EXPECT_EQ(vRhPtr[1][kMaxPoints], 0.0000001) << "nothing written past the set";
    EXPECT_EQ(rtcPtr[1][kMaxPoints], 0u);
    const std::string said = "5333 of 5343 rows loaded; a set holds 5333 points.";
    EXPECT_EQ(status(), said);
    EXPECT_EQ(statusColor(), kColorRed);
    ASSERT_EQ(boxes("Warning!"), 1);
    EXPECT_EQ(prompts.seen.back().text, path + "\n" + said);

    // A line longer than the reader takes is cut, and the rest skipped.
    text = header(6) + row(1, "2024-01-31", "10:00:00", "21.0", "500", "40.0").substr(0, 45) + std::string(200, ' ') +
           "9 9 9 9 9 9\r\n" + row(2, "2024-01-31", "10:01:00", "1", "2", "3");
    writeText(path, text);
    load(path, MENU_LOAD_2);
    EXPECT_EQ(loggedLength[1], 2);
    EXPECT_EQ(vTemPtr[1][1], 1.0);
}

TEST_F(RecordFile, LoadGuardsAndFailures)
{
    fillSet(0, kGoldenPoints, 0, 60);
    fillSet(1, kGoldenPoints, 0, 60);
    fileSecond = 0;
    const std::string path = docsPath("ok.txt");
    save(path);

    // An unsaved download: loading into set 1 asks, and on Yes leaves set 0
    // and its unsaved state alone; on No nothing happens at all.
    loggerDownloaded = 1;
    file1Saved = 0;
    prompts.seen.clear();
    prompts.answers = {0};
    LoadFileCallBack(hMainPanel, MENU_LOAD_2, nullptr, hMainPanel);
    EXPECT_EQ(prompts.count(Prompt::Choice), 1);
    EXPECT_EQ(prompts.count(Prompt::FileOpen), 0);
    EXPECT_EQ(fileSecond, 0);
    prompts.seen.clear();
    prompts.answers = {1, 1};
    prompts.paths = {path};
    LoadFileCallBack(hMainPanel, MENU_LOAD_2, nullptr, hMainPanel);
    ASSERT_EQ(prompts.count(Prompt::Choice), 1);
    EXPECT_EQ(prompts.seen[0].text, "The Data will be cleared! Are you Sure?");
    ASSERT_EQ(prompts.count(Prompt::FileOpen), 1);
    EXPECT_EQ(prompts.seen[1].title, "Open File");
    EXPECT_EQ(prompts.seen[1].defaultName, "*.txt");
    EXPECT_EQ(prompts.seen[1].text, "ASCII files(*.txt)");
    EXPECT_EQ(fileSecond, 1);
    EXPECT_EQ(loggerDownloaded, 1);
    EXPECT_EQ(file1Saved, 0);
    EXPECT_EQ(loggedLength[0], 6);

    // A file that cannot be opened: the box, and set 0, its flag and the
    // name it is shown under stay as they were.
    fileFirst = 0;
    loggerDownloaded = 0;
    prompts.seen.clear();
    load(docsPath("missing.txt"), MENU_LOAD_1);
    ASSERT_EQ(boxes("File Open Error! "), 1);
    EXPECT_EQ(prompts.seen.back().text, docsPath("missing.txt") + "\nNo such file or directory.");
    EXPECT_EQ(fileFirst, 0);
    EXPECT_EQ(loggedLength[0], 6);
    EXPECT_STREQ(fileName, path.c_str());

    // Loading into set 0 ends the download state.
    loggerDownloaded = 1;
    loggerConnected = 1;
    downloadCmd = 1;
    load(path, MENU_LOAD_1);
    EXPECT_EQ(fileFirst, 1);
    EXPECT_EQ(loggerDownloaded, 0);
    EXPECT_EQ(loggerConnected, 0);
    EXPECT_EQ(downloadCmd, 0);
    EXPECT_EQ(file1Saved, 1);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_0), path);
}

// Runs again under a German desktop locale (decimal comma): the file keeps
// its decimal points and loads back into the same bytes.
class RecordFileLocale : public RecordFile {};

TEST_F(RecordFileLocale, RoundTripUnderUserLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (bool numericToo : {false, true}) {
        SCOPED_TRACE(numericToo ? "LC_NUMERIC of the user" : "LC_NUMERIC C");
        std::setlocale(LC_ALL, ""); // as the application object does
        if (!numericToo)
            std::setlocale(LC_NUMERIC, "C"); // as the program does right after
        fillSet(0, kGoldenPoints, clockOf("2024-01-31", "14:25:30"), 90);
        const std::string path = docsPath("locale.txt");
        save(path);
        EXPECT_EQ(readFile(path), readFile(TALVERION_SOURCE_DIR "/tests/data/golden_set.txt"));
        load(path, MENU_LOAD_1);
        EXPECT_EQ(status(), "File Open OK.");
        EXPECT_EQ(vTemPtr[0][0], 23.5);
        EXPECT_EQ(vRhPtr[0][1], 45.3);
        EXPECT_EQ(rt::GetTableCellVal(hMainPanel, MAINPANEL_TABLE, 4, 1), "23.5  ");
        save(docsPath("again.txt"));
        EXPECT_EQ(readFile(docsPath("again.txt")), readFile(path));
        std::setlocale(LC_ALL, before.c_str());
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
