// Recent files: the last eight record files loaded or saved, in the File
// menu and in the settings file, and what happens to one that is gone.
#include <filesystem>
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/shell.h"
#include "files/recent_files.h"
#include "files/record_file.h"
#include "frame/refresh.h"
#include "rt/panel.h"
#include "test_files_fixture.h"

namespace {

class RecentFiles : public RecordSetTest {
protected:
    static int bar() { return rt::GetPanelMenuBar(hMainPanel); }
    void save(const std::string& path)
    {
        prompts.answers = {1, 1};
        prompts.paths = {path};
        SaveFileCallBack(bar(), MENU_SAVE, nullptr, hMainPanel);
    }
    void load(const std::string& path, int item)
    {
        prompts.answers = {1};
        prompts.paths = {path};
        LoadFileCallBack(bar(), item, nullptr, hMainPanel);
    }
    // The files the menu offers, newest first.
    static std::vector<std::string> menu()
    {
        std::vector<std::string> out;
        for (int i = 0; i < kRecentFiles; ++i)
            if (rt::GetMenuVisible(bar(), MENU_RECENT_1 + i) && !rt::GetMenuDimmed(bar(), MENU_RECENT_1 + i))
                out.push_back(rt::GetMenuItemText(bar(), MENU_RECENT_1 + i));
        return out;
    }
    static std::string settingsPath() { return testProgramDir() + "/local.ini"; }
};

TEST_F(RecentFiles, LoadsAndSavesKeepTheLastEightNewestFirst)
{
    EXPECT_TRUE(menu().empty());
    EXPECT_EQ(rt::GetMenuItemText(bar(), MENU_RECENT_1), "(none)");
    fillSet(0, {{23.5, 850, 45.2}}, clockOf("2024-01-31", "14:25:30"), 60);
    std::vector<std::string> paths;
    for (int i = 1; i <= 9; ++i) {
        // In steps: GCC 12 at -O3 takes a chain of + for overlapping copies.
        std::string name = "f";
        name += std::to_string(i);
        name += " & more.txt";
        paths.push_back(docsPath(name));
        save(paths.back());
    }
    std::vector<std::string> want;
    for (int i = 8; i >= 1; --i)
        want.push_back(std::to_string(9 - i) + "  " + paths[i]);
    EXPECT_EQ(menu(), want); // the first file fell off

    // Loading a listed file moves it to the top; nothing is listed twice.
    load(paths[4], MENU_LOAD_2);
    ASSERT_EQ(recentCount, 8);
    EXPECT_EQ(recentFiles[0], paths[4]);
    EXPECT_EQ(recentFiles[1], paths[8]);
    EXPECT_EQ(recentFiles[7], paths[1]);
    // A load that fails lists nothing.
    load(docsPath("nothing-here.txt"), MENU_LOAD_2);
    EXPECT_EQ(recentFiles[0], paths[4]);
}

TEST_F(RecentFiles, KeptInTheSettingsFileWrittenOnlyWhenChanged)
{
    // A key as a user might have typed it: rewritten, it would read "File1 = ...".
    const std::string a = docsPath("a.txt"), b = docsPath("b.txt");
    const std::string typed = shippedSettings() + "[RecentFiles]\r\nFile1=" + a + "\r\n";
    writeSettingsFile(typed);
    startUp_Init();
    ASSERT_EQ(recentCount, 1);
    EXPECT_EQ(recentFiles[0], a);
    EXPECT_EQ(menu(), std::vector<std::string>{"1  " + a});
    load_iniFile(1);
    EXPECT_EQ(readFile(settingsPath()), typed);

    noteRecentFile(b);
    load_iniFile(1);
    const std::string written = readFile(settingsPath());
    EXPECT_NE(written.find("File1 = " + b + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("File2 = " + a + "\r\n"), std::string::npos) << written;
    startUp_Init();
    EXPECT_EQ(menu(), (std::vector<std::string>{"1  " + b, "2  " + a}));

    // A shorter list takes the keys it no longer needs out.
    removeRecentFile(a);
    load_iniFile(1);
    EXPECT_EQ(readFile(settingsPath()).find("File2"), std::string::npos);
}

TEST_F(RecentFiles, ChoosingOneLoadsItAndAMissingOneIsTakenOff)
{
    fillSet(0, {{23.5, 850, 45.2}, {23.6, 851, 45.3}}, clockOf("2024-01-31", "14:25:30"), 60);
    const std::string kept = docsPath("kept.txt"), gone = docsPath("gone.txt");
    save(kept);
    save(gone);
    std::filesystem::remove(gone);
    clearAllRecordSets();
    prompts.seen.clear();

    RecentFileCallBack(bar(), MENU_RECENT_1, nullptr, hMainPanel); // gone.txt, the newest
    ASSERT_EQ(prompts.count(rt::Prompt::Message), 1);
    EXPECT_EQ(prompts.seen[0].title, "File Open Error! ");
    EXPECT_NE(prompts.seen[0].text.find("no longer exists"), std::string::npos);
    EXPECT_EQ(menu(), std::vector<std::string>{"1  " + kept});
    EXPECT_EQ(fileFirst, 0);

    RecentFileCallBack(bar(), MENU_RECENT_1, nullptr, hMainPanel);
    EXPECT_EQ(status(), "File Open OK.");
    EXPECT_EQ(fileFirst, 1);
    EXPECT_EQ(loggedLength[0], 2);
    EXPECT_STREQ(fileName, kept.c_str());
}

} // namespace
