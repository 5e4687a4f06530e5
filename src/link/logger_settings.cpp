#include "link/logger_settings.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cstdio>
#include <string>

#include "app/ids.h"
#include "app/shell.h"
#include "exchange/state_machine.h"
#include "link/commands.h"
#include "records/clock.h"
#include "rt/events.h"
#include "rt/panel.h"

namespace {

// The ID travels as one argument of the J command: a blank would split it
// into two and a control character (a carriage return) would end the command
// early and start another one, so only visible ASCII is let in.
void guardIdField()
{
    auto* edit = qobject_cast<QLineEdit*>(rt::ctrlWidget(hSetPanel, SETLOGGER_ID));
    if (!edit || edit->validator())
        return;
    edit->setMaxLength(11);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x21-\\x7E]{0,11}")), edit));
}

void showIntervalParts(int interval)
{
    int year, month, day, hour, minute, second;
    cRtc2BRtc(static_cast<unsigned int>(interval), &year, &month, &day, &hour, &minute, &second);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_HOURS, hour);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_MINUTES, minute);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_SECONDS, second);
}

void startSetting(char letter)
{
    wState = 0x401;
    rt::InstallPopup(hProgressPanel);
    rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, "Setting...");
    genTimer = 20;
    sendCmdChar = letter;
    sendCmdTimer = 0;
}

void leave()
{
    rt::RemovePopup(0);
    wState = 0x100;
}

} // namespace

int loggerIdValid(const char* text)
{
    int n = 0;
    for (; text[n]; ++n)
        if (n >= 11 || static_cast<unsigned char>(text[n]) <= 0x20 || static_cast<unsigned char>(text[n]) >= 0x7F)
            return 0;
    return 1;
}

void LoggerSetting(int, int, void*, int)
{
    guardIdField();
    rt::InstallPopup(hSetPanel);
    wState = 0x400;
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, lpSampleRate);
    showIntervalParts(lpSampleRate);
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
    if (id.empty() || !loggerIdValid(id.c_str())) {
        sendUserMessage("Invalid logger ID: 1 to 11 characters, no blank!", kColorRed);
        return 0;
    }
    startSetting('J');
    std::snprintf(lpSetId, sizeof lpSetId, "%s", id.c_str());
    return 0;
}

int synPCTimeCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT)
        startSetting('C');
    return 0;
}

int setSampleRateCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT)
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
    const int interval = rt::GetCtrlInt(hSetPanel, SETLOGGER_HOURS) * 3600 +
                         rt::GetCtrlInt(hSetPanel, SETLOGGER_MINUTES) * 60 + rt::GetCtrlInt(hSetPanel, SETLOGGER_SECONDS);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, interval);
    return 0;
}
