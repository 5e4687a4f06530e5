#include "exchange/state_machine.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/result.h"
#include "frame/download_done.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "link/commands.h"
#include "link/parser.h"
#include "link/serial_port.h"
#include "records/clock_offset.h"
#include "records/intake.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"

const char* const arrConnect[4] = {"Connecting .", "Connecting ..", "Connecting ...", "Connecting ...."};

namespace {

// Set when the logger's lines ended with points missing: the download fails
// at the next tick for that reason, not for a silence.
bool linesEndedShort = false;

// Every end of an exchange, good or failed: no command is in flight any more,
// so whatever the logger still sends is no answer and changes nothing.
void endExchange(int nextState)
{
    wState = nextState;
    sendCmdChar = 0;
    ackCmdChar = 0;
    sendCmdTimer = 0;
    rt::RemovePopup(0);
}

// The box keeps its short text and gives the cause below it; the status
// line says both.
void failExchange(int nextState, const std::string& box, const std::string& cause)
{
    endExchange(nextState);
    const std::string status = cause.empty() ? box : box + " " + cause;
    sendUserMessage(status.c_str(), kColorRed);
    rt::MessagePopup("Warning!", box, cause);
    openCMPort(portNo);
}

void failExchange(int nextState, const char* text) { failExchange(nextState, text, {}); }

// A search that found no logger names the ports it asked and what to check:
// "Cannot connect Datalogger!" alone leaves the user guessing which port and
// which cable.
std::string searchFailedCause()
{
    const std::string tried = portsTriedText(lastExchange);
    if (tried.empty())
        return "No serial port could be opened; check that the logger's cable or adapter is plugged in.";
    return "No answer on " + tried + "; check that the logger is switched on and its cable is plugged in.";
}

// Only a port that is open hears the question.
void noteAsked(int port)
{
    if (port >= 1 && port <= 16 && rt::GetComStat(port) >= 0)
        lastExchange.portsTried |= 1u << port;
}

void checkPortItem(int port, bool checked)
{
    if (port >= 1 && port <= 16)
        rt::SetMenuChecked(rt::GetPanelMenuBar(hMainPanel), arrCOMPortMenuItem[port], checked);
}

// A search that did not find the logger leaves the program on the port it
// started from, the one the user chose: open again, checked in the port menu
// and kept at exit. Only a port where the logger answered becomes current.
void backToStartPort()
{
    scanCOMPort = 0;
    if (prePortNo < 1 || prePortNo > 16 || portNo == prePortNo)
        return;
    rt::CloseCom(portNo);
    checkPortItem(portNo, false);
    portNo = prePortNo;
    checkPortItem(portNo, true);
}

// Info makes set 0 the logger's, so readings it held from a file or the
// archive leave the window: the user is told where they still are.
std::string connectedText()
{
    const char* const connected = "Datalogger Connected.";
    if (loggedLength[0] <= 0 || loggerDownloaded)
        return connected;
    const bool fromArchive = std::strncmp(fileName, "Archive ", 8) == 0;
    return std::string(connected) + " Set 1 now holds the logger's information; " +
           (fromArchive ? "the range stays in the archive." : "the file stays on disk.");
}

// The logger answered both questions: set 0 starts afresh with the logger's
// identity and parameters, ready for the points of a download.
void connectSuccess()
{
    // A logger answered here: this is the port to keep.
    keptPortNo = portNo;
    lastExchange.port = portNo;
    file1Saved = 0;
    loggerConnected = 1;
    emptyRecordSet(0);
    RecordSetInfo info;
    std::snprintf(info.id, sizeof info.id, "%s", eIdDatalogger);
    info.sampleRate = eSampleRateDatalogger;
    info.length = eLengthDatalogger;
    info.unit = eUnitDatalogger;
    info.start = static_cast<unsigned int>(eStartTime);
    setRecordSetInfo(0, info);
    // Set 0 is replaced now; a download it held is gone, saved or not.
    loggerDownloaded = 0;
    std::snprintf(fileName, sizeof fileName, "%s", "*.txt");
    // Set 0 holds no point yet: the table stays empty until the download.
    showRecordSets(0, 2);
}

// Moves on to the next usable port of an automatic connect. Back at the port
// where it began, the search is over: that port is then asked as Info asks
// the selected port, an I every 5 ticks for 20 ticks (with a single usable
// port this happens after the first 5 ticks). Without any usable port there
// is nobody to ask and the connect fails at the next tick.
void nextSearchPort()
{
    int next = portNo;
    do {
        next = next % 16 + 1;
    } while (next != prePortNo && !arrCOMPortAvail[next]);
    // The port being asked stays open: an answer on its way is not lost.
    if (next != portNo) {
        rt::CloseCom(portNo);
        portNo = next;
        openCMPort(portNo);
    }
    if (portNo == prePortNo) {
        scanCOMPort = 0;
        // The search takes at most 16 x 5 ticks, so this never shortens it.
        genTimer = arrCOMPortAvail[portNo] ? 80 : 100;
    }
}

void failConnect()
{
    // The search itself may be over (back at its start port) by now.
    const bool searched = lastExchange.search;
    if (scanCOMPort)
        backToStartPort();
    lastExchange.end = quitNoted() ? ExchangeEnd::Stopped : ExchangeEnd::NoAnswer;
    lastExchange.port = portNo;
    const char* const box = "Cannot connect Datalogger!";
    if (searched && lastExchange.end == ExchangeEnd::NoAnswer)
        failExchange(kStateIdle, box, searchFailedCause());
    else
        failExchange(kStateIdle, box);
}

void connectStep()
{
    // Both answers in hand: the connect has succeeded, even at the tick of
    // its time-out or after a Quit that came too late to stop it.
    const bool answered = wState == kStateConnectParams && sendCmdChar == 0;
    if (genTimer >= 100 && !answered) {
        failConnect();
        return;
    }
    if (genTimer % 4 == 0)
        showProgressText(arrConnect[(genTimer / 4) % 4]);
    if (sendCmdTimer != 0)
        return;
    sendCmdTimer = 5;
    if (wState == kStateConnect) {
        if (sendCmdChar == 'I') {
            if (scanCOMPort)
                nextSearchPort();
            noteAsked(portNo);
            sendCommand('I');
            ackCmdChar = 'i';
        } else {
            wState = kStateConnectParams;
            sendCmdChar = 'M';
        }
    }
    if (wState == kStateConnectParams) {
        if (sendCmdChar == 'M') {
            sendCommand('M');
            ackCmdChar = 'm';
            return;
        }
        // Measured as the answer came: the logger's last point is then at
        // most an interval old.
        lastExchange.clock = measureClockOffset(static_cast<unsigned int>(eStartTime), eLengthDatalogger,
                                                eSampleRateDatalogger, pcClockNow());
        if (downloadCmd) {
            wState = kStateDownload;
            genTimer = 20;
            eDamagedLine = 0;
            eDamagedPoint = 0;
            linesEndedShort = false;
            lastExchange.download = true;
            sendCommand('D');
            ackCmdChar = 'm';
            scanCOMPort = 0;
        } else {
            endExchange(kStateIdle);
            lastExchange.end = ExchangeEnd::Connected;
            sendUserMessage(withClockSentence(connectedText()).c_str(), kColorBlue);
            if (scanCOMPort == 1) {
                checkPortItem(prePortNo, false);
                checkPortItem(portNo, true);
            }
        }
        connectSuccess();
    }
}

// Why a download that ran out of time failed, the first cause that holds.
ExchangeEnd failedDownloadCause()
{
    if (eDamagedLine)
        return ExchangeEnd::DamagedLine;
    if (portLineClosed)
        return ExchangeEnd::LineClosed;
    if (quitNoted())
        return ExchangeEnd::Stopped;
    if (loggedLength[0] >= kMaxPoints)
        return ExchangeEnd::StoreFull;
    return linesEndedShort ? ExchangeEnd::Incomplete : ExchangeEnd::TimedOut;
}

void endDownload(ExchangeEnd end)
{
    lastExchange.end = end;
    lastExchange.port = portNo;
    lastExchange.pointsReceived = loggedLength[0];
    lastExchange.pointsExpected = (eLength[0] + 2) / 3;
    lastExchange.damagedPoint = end == ExchangeEnd::DamagedLine ? eDamagedPoint : 0;
    if (end == ExchangeEnd::Complete) {
        endExchange(kStateIdle);
        sendUserMessage(withClockSentence(downloadStatusText(lastExchange)).c_str(), kColorBlue);
        downloadDone();
    } else {
        failExchange(kStateIdle, downloadStatusText(lastExchange));
    }
}

void downloadStep()
{
    // What the lines since the last tick brought, before the end is judged,
    // so that the popup's last count is the download's.
    showDueProgress();
    // A pulled cable ends the download at once, with the points that came.
    if (portLineClosed)
        genTimer = 100;
    if (genTimer >= 100) {
        endDownload(failedDownloadCause());
    } else if (sendCmdTimer == 0 && sendCmdChar == 0) {
        if (loggedLength[0] * 3 == eLength[0]) {
            endDownload(ExchangeEnd::Complete);
        } else {
            linesEndedShort = true;
            genTimer = 100;
        }
    }
    if (wState == kStateIdle) {
        loggerDownloaded = 1;
        fileFirst = 1;
        downloadCmd = 0;
        file1Saved = 0;
        showRecordSets(0, 0);
    }
}

void settingStep()
{
    if (wState != kStateSetting)
        return;
    // An answer in hand means the logger took the setting, even when the
    // time-out or Quit falls on the same tick.
    if (genTimer >= 100 && sendCmdChar != 0) {
        failExchange(kStateSettingsOpen, "Setting failed!");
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
        endExchange(kStateSettingsOpen);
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

    switch (wState & kPhaseMask) {
    case kStateConnect: connectStep(); break;
    case kStateDownload: downloadStep(); break;
    case kStateSettingsOpen: settingStep(); break;
    default: break;
    }

    return 0;
}
