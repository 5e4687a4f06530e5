// Shared test fixture: the real panels from the real panel file, loaded once
// per test run with the timers stopped (tests call the tick handler by hand),
// a program directory of its own with a fresh settings file, and blocking
// boxes answered by a script that records what they said.
#pragma once

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "rt/popup.h"

// Records every box and answers from a queue (or with the default answer).
struct ScriptedPrompts {
    std::vector<rt::Prompt> seen;
    std::deque<int> answers;       // Confirm: 1 Yes / 0 No; file boxes: 1 chosen / 0 cancel
    std::deque<std::string> paths; // file boxes: the chosen path
    int defaultAnswer = 1;

    void install();
    static void uninstall();
    // Texts of the boxes seen, for compact assertions.
    std::vector<std::string> texts() const;
    int count(rt::Prompt::Kind kind) const;
};

// The program directory used by the tests: holds TALVERION.uir and local.ini.
std::string testProgramDir();
// Rewrites local.ini in the test program directory (exact bytes).
void writeSettingsFile(const std::string& content);
std::string readFile(const std::string& path);
// The shipped default settings file.
std::string shippedSettings();

// Loads the three panels once (timers off). Returns false if that failed.
bool ensurePanelsLoaded();

// Base for tests on the real main panel: the panels are loaded, the settings
// file is the shipped one, boxes are scripted, and startUp_Init has put the
// program into its start-up state.
class AppTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    void SetUp() override;
    void TearDown() override;
};
