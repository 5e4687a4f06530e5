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
#include <fstream>
#include <functional>
#include <string>

#include "app/shell.h"
#include "app/view_refresh.h"
#include "app_fixture.h"
#include "exchange/state_machine.h"
#include "frame/flags.h"
#include "frame/ids.h"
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
    // Time this thread stood ready to run while other processes had the
    // CPUs (the kernel's run-queue wait) is not time the event loop was held
    // up: on a busy PC it is subtracted, so that the probe measures the
    // program, not the machine. Without scheduler statistics it reads 0.
    static qint64 runQueueWaitMs()
    {
        std::ifstream stat("/proc/thread-self/schedstat");
        unsigned long long cpuNs = 0;
        unsigned long long waitNs = 0;
        stat >> cpuNs >> waitNs;
        return static_cast<qint64>(waitNs / 1000000);
    }
    void note()
    {
        const qint64 wall = clock_.restart();
        const qint64 wait = runQueueWaitMs();
        longest_ = std::max(longest_, wall - (wait - lastWaitMs_));
        lastWaitMs_ = wait;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    qint64 lastWaitMs_ = runQueueWaitMs();
};

// The flags, the exchange, the port and the link back to their start-up
// state through their units' own reset functions, whatever the settings file
// said: port 3, the default ID and interval, nothing in flight.
inline void resetExchange()
{
    resetFlags();
    resetStateWord();
    resetSerialPort();
    resetCommands();
    resetAnswerFields();
    resetParser();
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
        windowTimerTick(hMainPanel, MAINPANEL_TIMER, rt::EVENT_TIMER_TICK, nullptr, 0, 0);
}

// A logger played by the test on a fresh pseudo-terminal of its own, attached
// to port `port` through a link of its own (see uniqueLinkPath).
struct ScriptedLogger {
    loggersim::Pty pty;
    bool attached = false; // the pty is open and the port leads to it
    explicit ScriptedLogger(int port)
    {
        const bool opened = pty.open();
        const std::string path = opened ? linkedPath(pty) : std::string();
        attached = !path.empty();
        EXPECT_TRUE(attached) << "port " << port;
        rt::setPortDevice(port, path);
    }
    // Everything the program sent since the last look.
    std::string sent(int waitMs = 200) { return pty.readAvailable(waitMs); }
    // Sends a line and runs the event loop until the program took it.
    void answer(
        const std::string& line, const std::function<bool()>& taken = [] { return sendCmdChar == 0; })
    {
        pty.write(line + "\r");
        EXPECT_TRUE(waitUntil(taken)) << line;
    }
};

// Hands one line to the parser as the receive handler would.
inline void feed(const char* line)
{
    std::snprintf(rxBuf, sizeof rxBuf, "%s", line);
    rxLen = static_cast<int>(std::strlen(rxBuf));
    eiPaser();
}

class LinkTest : public AppTest {
protected:
    // The status line without the sentence on the logger's clock: most
    // loggers of the tests were set years before today, and what the window
    // says of that has tests of its own (ClockOffset, and a logger an hour
    // behind in EndToEndTest and HeadlessRun).
    static std::string statusWithoutClock()
    {
        const std::string text = rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS);
        return text.substr(0, text.find(" The logger's clock is "));
    }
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
