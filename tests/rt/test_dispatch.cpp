// One handler at a time: while a handler sits in a blocking box (the box runs
// its own event loop, as the user reads it), timer ticks and serial input go
// on arriving, but neither enters a handler. Ticks that fall then are
// skipped; the serial notification comes once the handler has returned.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "mini_panel.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"

namespace {

// A pseudo-terminal of this test alone: the master side plays the device.
struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = ptsname(master);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

int g_inHandler = 0;  // handlers running right now
int g_overlaps = 0;   // a handler entered while another one ran
bool g_inBox = false; // the button's box is open
int g_ticksInBox = 0;
int g_ticksAfterBox = 0;
int g_linesInBox = 0;
std::string g_line;

struct Enter {
    Enter()
    {
        if (g_inHandler++ != 0)
            ++g_overlaps;
    }
    ~Enter() { --g_inHandler; }
};

void onSerial(int port, int, void*)
{
    Enter in;
    if (g_inBox)
        ++g_linesInBox;
    char buf[64] = {};
    rt::SetComTime(port, 1.0);
    const int n = rt::ComRdTerm(port, buf, 63, '\r');
    if (n > 0)
        g_line.assign(buf, static_cast<size_t>(n));
}

bool pumpUntil(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}

TEST(DispatchTest, TicksAndSerialInputNeverEnterAHandlerThatSitsInABox)
{
    const int panel = mini::panel();
    ASSERT_GT(panel, 0);
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    rt::setPortDevice(1, pty.slave);
    ASSERT_EQ(rt::OpenComConfig(1, "", 9600, 0, 8, 1, 1024, 1024), 0);
    ASSERT_EQ(rt::InstallComCallback(1, 0x8002, 1, '\r', onSerial, nullptr), 0);

    mini::onTick = [] {
        Enter in;
        if (g_inBox)
            ++g_ticksInBox;
        else
            ++g_ticksAfterBox;
    };
    // The box stays open for 400 ms of the user's reading; the logger's line
    // arrives while it is open.
    rt::setResponder([&pty](const rt::Prompt&, std::string*) {
        QEventLoop loop;
        QTimer::singleShot(100, [&pty] { ASSERT_EQ(::write(pty.master, "hello\r", 6), 6); });
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        return 1;
    });
    mini::onButton = [] {
        Enter in;
        g_inBox = true;
        rt::MessagePopup("Box", "The user reads this.");
        g_inBox = false;
    };

    pumpUntil([] { return g_ticksAfterBox > 0; }, 2000); // the timer runs
    g_ticksAfterBox = 0;
    qobject_cast<QAbstractButton*>(rt::ctrlWidget(panel, mini::BUTTON))->click();

    EXPECT_EQ(g_ticksInBox, 0);
    EXPECT_EQ(g_linesInBox, 0);
    EXPECT_TRUE(pumpUntil([] { return g_line == "hello"; }, 3000)) << "line delivered after the box: " << g_line;
    EXPECT_TRUE(pumpUntil([] { return g_ticksAfterBox > 0; }, 3000)) << "ticks go on after the box";
    EXPECT_EQ(g_overlaps, 0);

    rt::setResponder({});
    mini::onButton = nullptr;
    mini::onTick = nullptr;
    rt::CloseCom(1);
}

} // namespace
