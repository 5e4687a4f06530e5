// Support for the tests of the logger link: ports mapped so that only the
// pseudo-terminals a test makes can be opened, the exchange state reset, and
// helpers that drive the event loop and the timer tick by hand.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "app/flags.h"
#include "app/ids.h"
#include "app/shell.h"
#include "app_fixture.h"
#include "exchange/state_machine.h"
#include "link/commands.h"
#include "link/parser.h"
#include "link/serial_port.h"
#include "loggersim.h"
#include "records/store.h"
#include "rt/events.h"
#include "rt/panel.h"
#include "rt/serial.h"

// Every port leads nowhere unless a test points it at a pseudo-terminal, so
// the scan finds the same ports on any machine.
inline void mapPortsNowhere()
{
    for (int port = 1; port <= 16; ++port) {
        rt::CloseCom(port);
        rt::setPortDevice(port, "/nonexistent/talverion-test-COM" + std::to_string(port));
    }
}

// A device path of its own for each pseudo-terminal a test makes (a link to
// it in the test's program directory): the serial library names its lock file
// after the path, so no two tests, nor two copies of the suite running side
// by side, ever meet on one.
inline std::string uniqueLinkPath()
{
    static int made = 0;
    return testProgramDir() + "/pty-" + std::to_string(++made);
}

inline std::string linkedPath(loggersim::Pty& pty)
{
    const std::string path = uniqueLinkPath();
    return pty.linkTo(path) ? path : std::string();
}

// The longest time the event loop went without turning while the probe
// lives: a timer due every 5 ms notes the gaps between its firings.
class EventLoopGapProbe {
public:
    EventLoopGapProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
        clock_.start();
        timer_.start(5);
    }
    qint64 longestGapMs()
    {
        note();
        return longest_;
    }

private:
    void note() { longest_ = std::max(longest_, clock_.restart()); }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

inline void resetExchange()
{
    wState = 0x100;
    genTimer = 0;
    sendCmdTimer = 0;
    sendCmdChar = 0;
    ackCmdChar = 0;
    prePortNo = 0;
    portNo = 3;
    COMPortOpened = 0;
    scanCOMPort = 0;
    std::strcpy(lpSetId, "TV-316");
    lpSampleRate = 2;
    eIdDatalogger[0] = eDeviceName[0] = '\0';
    eLengthDatalogger = eSampleRateDatalogger = eStartTime = 0;
    eUnitDatalogger = 0;
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& cond, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

inline void pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

inline void tick(int n = 1)
{
    for (int i = 0; i < n; ++i)
        timeTickCallBack(hMainPanel, MAINPANEL_TIMER, rt::EVENT_TIMER_TICK, nullptr, 0, 0);
}

// Hands one line to the parser as the receive handler would.
inline void feed(const char* line)
{
    std::snprintf(rxBuf, sizeof rxBuf, "%s", line);
    rxLen = static_cast<int>(std::strlen(rxBuf));
    eiPaser();
}

class LinkTest : public AppTest {
protected:
    void SetUp() override
    {
        mapPortsNowhere();
        AppTest::SetUp();
        resetExchange();
        rt::SetCtrlText(hSetPanel, SETLOGGER_ID, "TV-316");
    }
    void TearDown() override
    {
        mapPortsNowhere();
        resetExchange();
        AppTest::TearDown();
    }
};
