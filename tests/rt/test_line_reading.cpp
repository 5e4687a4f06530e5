// Reading lines from a serial port over a real pseudo-terminal, with the
// run-time alone: the receive notification reads one line per call, as the
// program does, and the run-time calls again while bytes wait. The logger
// ends its lines with CR; a line that stops arriving is handed over once its
// read time-out has run out, which the event loop waits for (nothing sleeps).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "rt/serial.h"

namespace {

constexpr int kPort = 2;
constexpr int kLineBuffer = 1024; // what the program reads at most at once
const std::string kPending = "<pending>";
// A read time-out far longer than the test waits: what comes, comes at CR or
// with a full buffer, never because a time-out ran out.
constexpr double kNever = 60.0;

// The device's end of a pseudo-terminal of this test alone, reached through
// a link in a folder of its own: the serial library names its lock file after
// the device path, so no other test (nor a killed one) shares it.
struct Pty {
    QTemporaryDir dir;
    int master = -1;
    std::string link;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !dir.isValid())
            return;
        const std::string path = dir.filePath(QStringLiteral("ttyLOGGER")).toStdString();
        if (::symlink(ptsname(master), path.c_str()) == 0)
            link = path;
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    bool send(const std::string& bytes) const
    {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
};

std::vector<std::string> g_reads; // each call's result: a line, or kPending

void onReceive(int port, int, void*)
{
    char buf[kLineBuffer + 1] = {};
    const int n = rt::ComRdTerm(port, buf, kLineBuffer, '\r');
    if (n == rt::kComRdPending)
        g_reads.push_back(kPending);
    else if (n >= 0)
        g_reads.emplace_back(buf, static_cast<size_t>(n));
}

std::vector<std::string> linesOnly(const std::vector<std::string>& reads)
{
    std::vector<std::string> out;
    for (const std::string& r : reads)
        if (r != kPending)
            out.push_back(r);
    return out;
}

// Runs the event loop until `done` holds or `ms` have passed.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(5);
    if (!done())
        loop.exec();
    return done();
}

TEST(LineReadingTest, LinesEndAtCrInPiecesOfAtMostTheBufferAndAStalledLineComesAfterItsTimeOut)
{
    const std::string longLine(2500, 'x');
    struct Case {
        const char* what;
        std::string sent;
        std::vector<std::string> lines;
        double timeout = kNever; // read time-out, seconds
    } cases[] = {
        {"whole lines at CR", "I,0042\rM,3\r", {"I,0042", "M,3"}},
        {"LF stays in the next line", "ab\r\ncd\r", {"ab", "\ncd"}},
        {"a lone CR gives nothing", "\r", {""}},
        {"a long line in buffer-sized pieces",
         longLine + "\r",
         {longLine.substr(0, 1024), longLine.substr(1024, 1024), longLine.substr(2048)}},
        {"a stalled line after its time-out", "25.1,4", {"25.1,4"}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        ASSERT_FALSE(pty.link.empty());
        rt::setPortDevice(kPort, pty.link);
        ASSERT_EQ(rt::OpenComConfig(kPort, "", 9600, 0, 8, 1, 1024, 1024), 0);
        ASSERT_EQ(rt::SetComTime(kPort, c.timeout), 0);
        g_reads.clear();
        ASSERT_EQ(rt::InstallComCallback(kPort, 0x8002, 1, '\r', onReceive, nullptr), 0);

        ASSERT_TRUE(pty.send(c.sent));
        const size_t want = c.lines.size();
        EXPECT_TRUE(runUntil([want] { return linesOnly(g_reads).size() >= want; }, 5000));
        EXPECT_EQ(linesOnly(g_reads), c.lines);
        if (c.sent.back() != '\r') {
            // The part of the line was not handed over as it came.
            ASSERT_FALSE(g_reads.empty());
            EXPECT_EQ(g_reads.front(), kPending);
        }
        // Nothing more follows, and nothing is left behind.
        runUntil([] { return false; }, 50);
        EXPECT_EQ(linesOnly(g_reads), c.lines);
        EXPECT_EQ(rt::GetInQLen(kPort), 0);
        rt::CloseCom(kPort);
        rt::setPortDevice(kPort, {});
    }
}

} // namespace

// Lines that reached the program but that its handler has not taken yet when
// the device hangs up are still handed over after the port has closed; the
// cut line after them is not. (What the device sent and nobody read at all
// is gone with it: a terminal that hangs up discards its input.)
bool g_hold = false; // the handler is busy and takes nothing yet

void onReceiveWhenFree(int port, int eventMask, void* data)
{
    if (!g_hold)
        onReceive(port, eventMask, data);
}

TEST(LineReadingTest, LinesThatCameBeforeAHangUpAreStillHandedOver)
{
    auto pty = std::make_unique<Pty>();
    ASSERT_FALSE(pty->link.empty());
    rt::setPortDevice(kPort, pty->link);
    ASSERT_EQ(rt::OpenComConfig(kPort, "", 9600, 0, 8, 1, 1024, 1024), 0);
    rt::SetComTime(kPort, kNever);
    g_reads.clear();
    g_hold = true;
    ASSERT_EQ(rt::InstallComCallback(kPort, 0x8002, 1, '\r', onReceiveWhenFree, nullptr), 0);
    const std::string sent = "d 235 450 551\rd 236 451 552\rd 2";
    ASSERT_TRUE(pty->send(sent));
    ASSERT_TRUE(runUntil([&] { return rt::GetInQLen(kPort) >= static_cast<int>(sent.size()); }, 3000));
    runUntil([] { return false; }, 50);
    g_hold = false;
    pty.reset(); // the cable is pulled
    EXPECT_TRUE(runUntil([] { return rt::GetComStat(kPort) < 0 && linesOnly(g_reads).size() >= 2; }, 3000));
    runUntil([] { return false; }, 100);
    EXPECT_EQ(linesOnly(g_reads), (std::vector<std::string>{"d 235 450 551", "d 236 451 552"}));
    EXPECT_LT(rt::GetInQLen(kPort), 0);
    rt::CloseCom(kPort);
}
