#include "app/frame.h"

#include "app/flags.h"
#include "app/ids.h"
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

void showProgressText(const char* text) { rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, text); }

int confirmDataClear()
{
    if (loggerDownloaded != 1)
        return 1;
    sendUserMessage("WARNING: Data is not store !", kColorRed);
    return rt::ConfirmPopup("Warning!", "The Data will be cleared! Are you Sure?");
}
