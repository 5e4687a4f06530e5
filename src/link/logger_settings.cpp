#include "link/logger_settings.h"

#include <cstdio>
#include <string>

#include "exchange/operations.h"
#include "exchange/result.h"
#include "exchange/state_machine.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "link/commands.h"
#include "link/parser.h"
#include "link/serial_port.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/popup.h"

namespace {

// The interval field's range: the logger takes at least one second and the
// field holds six digits.
constexpr int kMinInterval = 1;
constexpr int kMaxInterval = 999999;

// The ID field takes at most 11 characters; what the user types is never
// changed behind their back. An ID that breaks the rule is refused when it
// is to be sent, with a message that states the rule.
void limitIdField() { rt::SetCtrlMaxLength(hSetPanel, SETLOGGER_ID, 11); }

// The three fields show the whole interval: hours may pass 23, so that the
// fields and the interval field always agree.
void showIntervalParts(int interval)
{
    rt::SetCtrlInt(hSetPanel, SETLOGGER_HOURS, interval / 3600);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_MINUTES, interval % 3600 / 60);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_SECONDS, interval % 60);
}

void startSetting(char letter)
{
    wState = kStateSetting;
    rt::InstallPopup(hProgressPanel);
    showProgressText("Setting...");
    genTimer = 20;
    sendCmdChar = letter;
    sendCmdTimer = 0;
}

void leave()
{
    rt::RemovePopup(0);
    wState = kStateIdle;
}

// The interval the panel starts from: the connected logger's own, which is
// what Set rate changes; the settings file's only when no logger answered
// (or its line has closed since).
int intervalShown()
{
    if (loggerConnected == 1 && !portLineClosed && eSampleRateDatalogger > 0)
        return eSampleRateDatalogger;
    return lpSampleRate;
}

// Readings the connected logger holds that no complete download has fetched
// since it was connected: a new interval or clock re-times them (the logger
// keeps only the start and the interval), so the user is asked first.
int readingsNotDownloaded()
{
    if (loggerConnected != 1 || portLineClosed || lastExchange.end == ExchangeEnd::Complete)
        return 0;
    return (eLengthDatalogger + 2) / 3;
}

// True to go on with the change. Yes leaves the panel and starts the
// download; No changes the logger anyway.
bool goOnWithoutDownload()
{
    const int readings = readingsNotDownloaded();
    if (readings <= 0)
        return true;
    const std::string question = "The logger holds " + std::to_string(readings) +
                                 " readings that have not been downloaded. A new interval or clock changes the "
                                 "times they are given.\nDownload them first?";
    if (!rt::ConfirmPopup("Logger settings", question))
        return true;
    leave();
    cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, rt::EVENT_COMMIT, nullptr, 0, 0);
    return false;
}

} // namespace

const char* const kLoggerIdRule =
    "The logger ID takes 1 to 11 characters: letters, digits and signs of plain ASCII, no blank.";

int loggerIdValid(const std::string& text)
{
    // The whole text counts: a NUL inside would end the ID early on the way
    // to the logger, so it is refused like any other control character.
    if (text.empty() || text.size() > 11)
        return 0;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return 0;
    return 1;
}

void LoggerSetting(int, int, void*, int)
{
    limitIdField();
    rt::InstallPopup(hSetPanel);
    wState = kStateSettingsOpen;
    const int interval = intervalShown();
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, interval);
    showIntervalParts(interval);
}

int pSetLoggerCallBack(int, int event, void*, int, int)
{
    if (event == rt::EVENT_CLOSE)
        leave();
    return 0;
}

int cLogExitCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT)
        leave();
    return 0;
}

int setIDCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT)
        return 0;
    const std::string id = rt::GetCtrlText(hSetPanel, SETLOGGER_ID);
    if (!loggerIdValid(id)) {
        sendUserMessage("Invalid logger ID!", kColorRed);
        rt::MessagePopup("Warning!", kLoggerIdRule);
        return 0;
    }
    startSetting('J');
    std::snprintf(lpSetId, sizeof lpSetId, "%s", id.c_str());
    return 0;
}

int synPCTimeCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT && goOnWithoutDownload())
        startSetting('C');
    return 0;
}

int setSampleRateCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT || !goOnWithoutDownload())
        return 0;
    lpSampleRate = rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL);
    startSetting('S');
    return 0;
}

int SampleRatecRtcCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_VAL_CHANGED)
        showIntervalParts(rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL));
    return 0;
}

int SampleRateHMSCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_VAL_CHANGED)
        return 0;
    const long total = rt::GetCtrlInt(hSetPanel, SETLOGGER_HOURS) * 3600L +
                       rt::GetCtrlInt(hSetPanel, SETLOGGER_MINUTES) * 60L +
                       rt::GetCtrlInt(hSetPanel, SETLOGGER_SECONDS);
    // Outside the interval's range (0:00:00, or more than the field holds)
    // the interval takes the nearest value it can, and the three fields show
    // that value: what is shown is what Set rate sends.
    const int interval = static_cast<int>(total < kMinInterval   ? kMinInterval
                                          : total > kMaxInterval ? kMaxInterval
                                                                 : total);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, interval);
    if (interval != total)
        showIntervalParts(interval);
    return 0;
}
