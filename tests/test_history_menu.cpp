// Archive > History... and what the program gives the History window: the
// [History] keys of the settings file, and a range of the archive loaded
// into a record set.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/history_run.h"
#include "app/settings_file.h"
#include "app_fixture.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "history/history_window.h"
#include "history/limits.h"
#include "records/store.h"
#include "rt/panel.h"

namespace {

class HistoryMenuTest : public AppTest {
protected:
    void TearDown() override
    {
        history::closeHistoryWindow();
        writeSettingsFile(shippedSettings());
        history::programSettings() = history::HistorySettings{};
        sArchive = ArchiveSettings{};
        AppTest::TearDown();
    }

    static std::vector<archive::StoredPoint> points(int n, char unit = 'C')
    {
        std::vector<archive::StoredPoint> out;
        for (int k = 0; k < n; ++k) {
            archive::StoredPoint p;
            p.clock = 800000000u + 600u * static_cast<unsigned>(k);
            p.temperature = 20 + k % 10;
            p.co2 = k == 3 ? 10005 : 500 + k;
            p.humidity = 40;
            p.unit = unit;
            p.intervalSeconds = 600;
            out.push_back(p);
        }
        return out;
    }

    static history::HistoryWindow* openWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = dynamic_cast<history::HistoryWindow*>(w); h && h->isVisible())
                return h;
        return nullptr;
    }
};

const char* const kBase = "[General]\nDate Format = Y-M-D\n\n[COMPort]\nCOMPortNo = 5\n\n"
                          "[DataLoggerSET]\nSampleRate = 60\n\n";

} // namespace

TEST_F(HistoryMenuTest, HistoryKeysAreReadAndWhatTheUserChangedIsWrittenBack)
{
    writeSettingsFile(std::string(kBase) + "[History]\nCO2Limits = 2000 , 800\nComfortBands = 1\n");
    load_iniFile(0);
    EXPECT_TRUE(prompts.texts().empty());
    EXPECT_EQ(history::programSettings().co2Limits, (std::vector<double>{800, 2000}));
    EXPECT_TRUE(history::programSettings().comfortBands);

    // A bad value: the default, and a box naming the key, the value and the default.
    writeSettingsFile(std::string(kBase) + "[History]\nCO2Limits = 1000,lots\n");
    load_iniFile(0);
    ASSERT_EQ(prompts.texts().size(), 1U);
    EXPECT_NE(prompts.texts()[0].find("[History] CO2Limits = 1000,lots: "), std::string::npos) << prompts.texts()[0];
    EXPECT_NE(prompts.texts()[0].find("uses 1000,2000."), std::string::npos) << prompts.texts()[0];
    EXPECT_EQ(history::programSettings().co2Limits, (std::vector<double>{1000, 2000}));

    // Unchanged, the exit leaves the file without the section; changed in the window, it is kept.
    writeSettingsFile(kBase);
    load_iniFile(0);
    load_iniFile(1);
    EXPECT_EQ(readFile(testProgramDir() + "/local.ini").find("History"), std::string::npos);
    history::programSettings().co2Limits = {1200};
    load_iniFile(1);
    load_iniFile(0);
    EXPECT_EQ(history::programSettings().co2Limits, (std::vector<double>{1200}));
}

TEST_F(HistoryMenuTest, ARangeGoesIntoARecordSet)
{
    EXPECT_EQ(loadArchiveReadingsIntoSet(1, points(144), "TLV-9", "TLV-9 (2)"), "");
    EXPECT_EQ(loggedLength[1], 144);
    EXPECT_EQ(rtcPtr[1][0], 800000000u);
    EXPECT_EQ(rtcPtr[1][143], 800000000u + 600u * 143u);
    EXPECT_EQ(vTem2Ptr[1][3], 10005); // the error point stays one
    EXPECT_STREQ(eId[1], "TLV-9");    // the logger's own ID, the label only in the name field
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_1).rfind("Archive TLV-9 (2) ", 0), 0u);
    EXPECT_EQ(eSampleRate[1], 600);
    EXPECT_EQ(fileSecond, 1);

    // What a set cannot hold is refused, and the set stays as it was.
    EXPECT_NE(loadArchiveReadingsIntoSet(1, points(kMaxPoints + 1), "TLV-9", "TLV-9"), "");
    EXPECT_EQ(loggedLength[1], 144);
    // Two units: the latest reading's, the others converted.
    auto mixed = points(10, 'F');
    mixed[0].unit = 'C';
    EXPECT_EQ(loadArchiveReadingsIntoSet(1, mixed, "TLV-9", "TLV-9"), "");
    EXPECT_EQ(eUnit[1], 'F');
    EXPECT_DOUBLE_EQ(vTemPtr[1][0], 68.0);
    EXPECT_DOUBLE_EQ(vTemPtr[1][1], 21.0);

    // Set 1 with an unsaved download: the program's question, and No keeps it.
    loadArchiveReadingsIntoSet(0, points(5), "TLV-1", "TLV-1");
    loggerDownloaded = 1;
    file1Saved = 0;
    prompts.seen.clear();
    prompts.answers = {0};
    EXPECT_EQ(loadArchiveReadingsIntoSet(0, points(50), "TLV-2", "TLV-2"), "");
    EXPECT_EQ(prompts.count(rt::Prompt::Confirm), 1);
    EXPECT_EQ(loggedLength[0], 5);
}

TEST_F(HistoryMenuTest, TheMenuOpensTheWindowOverTheArchive)
{
    // A Database value that cannot be used: a box, no window.
    sArchive.database = "postgresql://anna:secret@db.example.org/talverion";
    HistoryCallBack(0, MENU_HISTORY, nullptr, hMainPanel);
    ASSERT_EQ(prompts.texts().size(), 1U);
    EXPECT_EQ(prompts.texts()[0].find("secret"), std::string::npos);
    EXPECT_EQ(openWindow(), nullptr);

    QTemporaryDir dir;
    sArchive.database = dir.filePath("archive.sqlite").toStdString();
    HistoryCallBack(0, MENU_HISTORY, nullptr, hMainPanel);
    history::HistoryWindow* w = openWindow();
    ASSERT_NE(w, nullptr);
    // An empty archive says so in the window.
    auto* status = w->findChild<QLabel*>("status");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().contains("no readings"); }, 20000))
        << status->text().toStdString();
    // A second click raises the same window.
    HistoryCallBack(0, MENU_HISTORY, nullptr, hMainPanel);
    EXPECT_EQ(openWindow(), w);
}
