#include "frame/frame.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/flags.h"
#include "frame/ids.h"
#include "rt/panel.h"
#include "rt/popup.h"

int hMainPanel = 0;
int hSetPanel = 0;
int hProgressPanel = 0;

void sendUserMessage(const char* text, int color)
{
    rt::SetCtrlTextColor(hMainPanel, MAINPANEL_STATUS, color);
    rt::SetCtrlText(hMainPanel, MAINPANEL_STATUS, text);
}

void showProgressText(const char* text)
{
    rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, text);
    rt::SetCtrlVisible(hProgressPanel, PROGRESS_BAR, false);
    rt::SetCtrlVisible(hProgressPanel, PROGRESS_TIMELEFT, false);
}

void showDownloadProgress(const char* text, int received, int expected, int secondsLeft)
{
    rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, text);
    // A logger that sends more points than it announced fills the bar.
    rt::SetCtrlRange(hProgressPanel, PROGRESS_BAR, 0, std::max(expected, received));
    rt::SetCtrlInt(hProgressPanel, PROGRESS_BAR, received);
    char left[48];
    if (secondsLeft >= 60)
        std::snprintf(left, sizeof left, "Time left: %d min %02d s", secondsLeft / 60, secondsLeft % 60);
    else
        std::snprintf(left, sizeof left, "Time left: %d s", std::max(secondsLeft, 0));
    rt::SetCtrlText(hProgressPanel, PROGRESS_TIMELEFT, left);
    // With no points announced there is nothing to measure against.
    rt::SetCtrlVisible(hProgressPanel, PROGRESS_BAR, expected > 0);
    rt::SetCtrlVisible(hProgressPanel, PROGRESS_TIMELEFT, expected > 0);
}

namespace {
void (*g_saveDownload)() = nullptr;
} // namespace

void setDownloadSaver(void (*save)()) { g_saveDownload = save; }

int confirmDataClear()
{
    if (loggerDownloaded != 1)
        return 1;
    sendUserMessage("WARNING: Data is not store !", kColorRed);
    // A question about losing a download offers to keep it. Escape is No:
    // nothing is discarded by a key pressed in passing.
    enum { kYes = 1, kNo = 2, kSave = 3 };
    std::vector<std::string> buttons{"Yes", "No"};
    if (g_saveDownload)
        buttons.emplace_back("Save...");
    const int answer = rt::GenericMessagePopup("Warning!", "The Data will be cleared! Are you Sure?", buttons, kNo);
    if (answer == kSave && g_saveDownload) {
        g_saveDownload();
        // Save clears the flag only when the whole file is on disk; a save
        // cancelled or failed keeps the download and what it guarded.
        return loggerDownloaded != 1 ? 1 : 0;
    }
    return answer == kYes ? 1 : 0;
}
