#include "exchange/operations.h"

#include "exchange/result.h"
#include "exchange/state_machine.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/serial.h"

namespace {

void showProgress(const char* text)
{
    rt::InstallPopup(hProgressPanel);
    showProgressText(text);
}

// Set 0 is emptied only when the logger answers (and a download that was not
// saved keeps its mark until then), so a connect that fails leaves both as
// they were: Exit, Load and Clear still ask before they discard it.
void keepUnsavedMark()
{
    if (!loggerDownloaded)
        file1Saved = 1;
}

// Info and Download: the logger is asked on the selected port only; the
// first I goes out at the next tick.
void startConnect(unsigned char download)
{
    if (!confirmDataClear())
        return;
    wState = kStateConnect;
    loggerConnected = 0;
    downloadCmd = download;
    beginExchangeResult(portNo, download != 0);
    showProgress("Connecting ....");
    genTimer = 80;
    sendCmdChar = 'I';
    sendCmdTimer = 0;
    scanCOMPort = 0;
    keepUnsavedMark();
}

} // namespace

void AutoConnectCallBack(int, int, void*, int)
{
    if (!confirmDataClear())
        return;
    loggerConnected = 0;
    check_COMPort_available(0);
    genTimer = 0;
    prePortNo = portNo;
    beginExchangeResult(portNo, false);
    lastExchange.search = true;
    if (rt::GetComStat(portNo) >= 0)
        lastExchange.portsTried |= 1u << portNo;
    wState = kStateConnect;
    downloadCmd = 0;
    showProgress("Connecting ....");
    sendCommand('I');
    ackCmdChar = 'i';
    sendCmdTimer = 5;
    scanCOMPort = 1;
    keepUnsavedMark();
}

int dataloggerInfoCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT)
        startConnect(0);
    return 0;
}

int cDownloadCallBack(int, int, int event, void*, int, int)
{
    if (event == rt::EVENT_COMMIT)
        startConnect(1);
    return 0;
}

void InfoMenuCallBack(int, int, void*, int) { startConnect(0); }

void DownloadMenuCallBack(int, int, void*, int) { startConnect(1); }

int QuitDownloadCallBack(int, int, int event, void*, int, int)
{
    if (event != rt::EVENT_COMMIT)
        return 0;
    if (wState != kStateIdle && wState != kStateSettingsOpen)
        noteQuit();
    if (wState == kStateDownload) {
        // Q goes out with the logger's next line, whether its first answer
        // to D or a record. A download whose points have all arrived has
        // nothing left to stop: the next tick reports it good.
        if (sendCmdChar == 'D')
            sendCmdChar = 'Q';
    } else {
        genTimer = 100;
        if ((wState & kPhaseMask) == kStateConnect) {
            // No answer after Quit counts, and no download follows a connect
            // that the logger completed just before Quit.
            ackCmdChar = 0;
            downloadCmd = 0;
        }
    }
    return 0;
}
