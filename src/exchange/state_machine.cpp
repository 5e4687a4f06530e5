#include "exchange/state_machine.h"

#include <cstdio>
#include <cstring>

#include "app/flags.h"
#include "app/ids.h"
#include "app/shell.h"
#include "chart/chart_view.h"
#include "chart/cursor_readout.h"
#include "link/commands.h"
#include "link/parser.h"
#include "link/serial_port.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"
#include "table/summary.h"
#include "table/table_view.h"

int wState = 0x100;
unsigned int genTimer = 0;
int sendCmdTimer = 0;
unsigned int tick100msCnt = 0;
const char* const arrConnect[4] = {"Connecting .", "Connecting ..", "Connecting ...", "Connecting ...."};

namespace {

void failExchange(int nextState, const char* text)
{
    wState = nextState;
    rt::RemovePopup(0);
    sendUserMessage(text, kColorRed);
    rt::MessagePopup("Warning!", text);
    openCMPort(portNo);
}

// The logger answered both questions: set 0 starts afresh with the logger's
// identity and parameters, ready for the points of a download.
void connectSuccess()
{
    file1Saved = 0;
    loggerConnected = 1;
    clearFile_InfoData(0);
    std::snprintf(eId[0], sizeof eId[0], "%s", eIdDatalogger);
    eSampleRate[0] = eSampleRateDatalogger;
    eLength[0] = eLengthDatalogger;
    eUnit[0] = eUnitDatalogger;
    rtcPtr[0][0] = static_cast<unsigned int>(eStartTime);
    std::snprintf(fileName, sizeof fileName, "%s", "*.txt");
    setFile_description(0);
    fileMinMax_Init(0);
    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
    update_table(2);
}

// Moves on to the next usable port of an automatic connect; back at the port
// where the search began, the connect has failed.
void nextSearchPort()
{
    rt::CloseCom(portNo);
    for (;;) {
        if (++portNo > 16)
            portNo = 1;
        if (portNo == prePortNo) {
            genTimer = 100;
            break;
        }
        if (arrCOMPortAvail[portNo])
            break;
    }
    openCMPort(portNo);
}

void connectStep()
{
    if (genTimer >= 100) {
        failExchange(0x100, "Cannot connect Datalogger!");
        return;
    }
    if (genTimer % 4 == 0)
        rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, arrConnect[(genTimer / 4) % 4]);
    if (sendCmdTimer != 0)
        return;
    sendCmdTimer = 5;
    if (wState == 0x200) {
        if (sendCmdChar == 'I') {
            if (scanCOMPort)
                nextSearchPort();
            sendCommand('I');
            ackCmdChar = 'i';
        } else {
            wState = 0x201;
            sendCmdChar = 'M';
        }
    }
    if (wState == 0x201) {
        if (sendCmdChar == 'M') {
            sendCommand('M');
            ackCmdChar = 'm';
            return;
        }
        if (downloadCmd) {
            wState = 0x300;
            genTimer = 20;
            sendCommand('D');
            ackCmdChar = 'm';
            scanCOMPort = 0;
        } else {
            wState = 0x100;
            rt::RemovePopup(0);
            sendUserMessage("Datalogger Connected.", kColorBlue);
            if (scanCOMPort == 1) {
                const int bar = rt::GetPanelMenuBar(hMainPanel);
                if (prePortNo >= 1 && prePortNo <= 16)
                    rt::SetMenuChecked(bar, arrCOMPortMenuItem[prePortNo], false);
                if (portNo >= 1 && portNo <= 16)
                    rt::SetMenuChecked(bar, arrCOMPortMenuItem[portNo], true);
            }
        }
        connectSuccess();
    }
}

void downloadStep()
{
    if (genTimer >= 100) {
        failExchange(0x100, "Download failed!");
    } else if (sendCmdTimer == 0 && sendCmdChar == 0) {
        if (loggedLength[0] * 3 == eLength[0]) {
            wState = 0x100;
            rt::RemovePopup(0);
            sendUserMessage("Download OK!", kColorBlue);
        } else {
            genTimer = 100;
        }
    }
    if (wState == 0x100) {
        loggerDownloaded = 1;
        fileFirst = 1;
        downloadCmd = 0;
        file1Saved = 0;
        setFile_description(0);
        allMinMax_process();
        CO2Value2Rh_yAxis();
        update_chart(1);
        update_table(0);
    }
}

void settingStep()
{
    if (wState != 0x401)
        return;
    if (genTimer >= 100) {
        failExchange(0x400, "Setting failed!");
        return;
    }
    if (sendCmdTimer != 0)
        return;
    sendCmdTimer = 5;
    switch (sendCmdChar) {
    case 'S':
        sendCommand('S');
        ackCmdChar = 'm';
        break;
    case 'C':
        sendCommand('C');
        ackCmdChar = '>';
        break;
    case 'J':
        sendCommand('J');
        ackCmdChar = 'i';
        break;
    default:
        wState = 0x400;
        rt::RemovePopup(0);
        sendUserMessage("Setting OK!", kColorBlue);
        break;
    }
}

} // namespace

int timeTickCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_TIMER_TICK)
        return 0;
    ++tick100msCnt;
    if (sendCmdTimer != 0)
        --sendCmdTimer;
    ++genTimer;

    switch (wState & 0xF00) {
    case 0x200: connectStep(); break;
    case 0x300: downloadStep(); break;
    case 0x400: settingStep(); break;
    default: break;
    }

    if (updateCursorText != 0) {
        --updateCursorText;
        if (updateCursorReadout() == 0)
            return 0;
    }
    if (tick100msCnt % 5 == 0) {
        updateNameTips();
        char text[32];
        if (portNo >= 1 && portNo <= 16 && COMPortOpened == 1)
            std::snprintf(text, sizeof text, "COM%d opened.", portNo);
        else
            std::snprintf(text, sizeof text, "Invalid port number!");
        rt::SetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS, text);
    }
    return 0;
}
