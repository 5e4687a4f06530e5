// The serial port manager over real pseudo-terminals: the scan and the port
// menu's marks, lines cut at the carriage return whatever the chunks, the
// queues emptied before each command, a passing read error that leaves the
// port open, and a device that goes away.
#include <string>
#include <thread>

#include "test_serial_support.h"

namespace {

class SerialTest : public LinkTest {
protected:
    int bar() const { return rt::GetPanelMenuBar(hMainPanel); }
    bool checked(int port) const { return rt::GetMenuChecked(bar(), MENU_COM1 + port - 1); }
    bool dimmed(int port) const { return rt::GetMenuDimmed(bar(), MENU_COM1 + port - 1); }
    bool emphasis(int port) const { return rt::GetMenuEmphasis(bar(), MENU_COM1 + port - 1); }
    std::string status() const { return rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS); }

    // The port awaits an identity answer; true once the parser took one.
    void awaitIdentity()
    {
        ackCmdChar = 'i';
        sendCmdChar = 'I';
        eIdDatalogger[0] = '\0';
    }
};

TEST_F(SerialTest, ScanOpensTheSelectedPortOrTheFirstUsableOne)
{
    ScriptedLogger logger5(5), logger9(9);
    ASSERT_TRUE(logger5.attached && logger9.attached);

    struct Case {
        int selected;
        int expectPort;
    } cases[] = {{3, 5}, {9, 9}, {0, 5}, {17, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        portNo = c.selected;
        check_COMPort_available(0);
        EXPECT_EQ(portNo, c.expectPort);
        EXPECT_EQ(COMPortOpened, 1);
        EXPECT_EQ(rt::GetComStat(c.expectPort), 0);
        EXPECT_EQ(status(), "COM Port Connected.");
        for (int port = 1; port <= 16; ++port) {
            const bool usable = port == 5 || port == 9;
            EXPECT_EQ(dimmed(port), !usable) << port;
            EXPECT_EQ(emphasis(port), usable) << port;
            EXPECT_EQ(checked(port), port == c.expectPort) << port;
        }
    }
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(SerialTest, ScanWithoutAnyPortWarnsOnceAndKeepsTheSelection)
{
    portNo = 17;
    check_COMPort_available(0);
    EXPECT_EQ(portNo, 3);
    EXPECT_EQ(COMPortOpened, 0);
    for (int port = 1; port <= 16; ++port) {
        EXPECT_TRUE(dimmed(port)) << port;
        EXPECT_EQ(checked(port), port == 3) << port;
    }
    EXPECT_EQ(status(), "Warning! Invalid port number!");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, "Warning!");
    EXPECT_EQ(prompts.seen[0].text, "Invalid port number!");
}

TEST_F(SerialTest, ReceivedBytesBecomeLinesAtTheCarriageReturn)
{
    ScriptedLogger logger(4);
    ASSERT_TRUE(logger.attached);
    loggersim::Pty& pty = logger.pty;
    portNo = 4;
    openCMPort(4);

    struct Case {
        const char* name;
        std::vector<std::string> chunks; // written with the event loop run in between
        const char* id;                  // what the parser stored
        const char* device;
    } cases[] = {
        {"one chunk", {"i TV-316 TLV\r"}, "TV-316", "TLV"},
        {"byte by byte", {"i", " ", "A", "B", " ", "C", "\r"}, "AB", "C"},
        {"echo before the answer", {"I\ri X1 Y1\r"}, "X1", "Y1"},
        {"a lone carriage return is no line", {"\r\ri Z Q\r"}, "Z", "Q"},
        // The line feed is not special: it begins the next line, which then
        // has no keyword and is dropped.
        {"line feed stays in the next line", {"\ni LF LF\r"}, "", ""},
        // More than 1024 bytes without a carriage return come in pieces.
        {"overlong line in pieces", {std::string(1024, 'x') + "i LONG DEV\r"}, "LONG", "DEV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awaitIdentity();
        std::strcpy(eDeviceName, "-");
        long bytes = 0;
        for (const std::string& chunk : c.chunks)
            bytes += static_cast<long>(chunk.size());
        const long readBefore = rt::comCounters(4).bytesRead;
        // The logger side writes on its own thread, as a device would, while
        // the program's event loop runs.
        std::thread writer([&] {
            for (const std::string& chunk : c.chunks) {
                pty.write(chunk);
                QThread::msleep(5);
            }
        });
        const bool handedOver = waitUntil([&] { return rt::comCounters(4).bytesRead == readBefore + bytes; });
        writer.join();
        ASSERT_TRUE(handedOver);
        EXPECT_STREQ(eIdDatalogger, c.id);
        if (*c.id) {
            EXPECT_STREQ(eDeviceName, c.device);
        }
    }
}

TEST_F(SerialTest, ALineSlowerThanTheReadTimeOutIsHandedOverInTheArrivedPartWhileTheWindowGoesOn)
{
    ScriptedLogger logger(4);
    ASSERT_TRUE(logger.attached);
    loggersim::Pty& pty = logger.pty;
    portNo = 4;
    openCMPort(4);
    awaitIdentity();
    EventLoopGapProbe probe;
    pty.write("i SLOW");
    ASSERT_TRUE(waitUntil([] { return eIdDatalogger[0] != '\0'; }, 3000));
    // The second of waiting for the rest was measured, not waited for.
    EXPECT_LT(probe.longestGapMs(), 250);
    const long readBefore = rt::comCounters(4).bytesRead;
    pty.write(" DEV\r");
    ASSERT_TRUE(waitUntil([&] { return rt::comCounters(4).bytesRead == readBefore + 5; }));
    EXPECT_STREQ(eIdDatalogger, "SLOW");
    EXPECT_STREQ(eDeviceName, ""); // the rest came as a line of its own, without keyword
}

TEST_F(SerialTest, TxCommandDropsUnreadInputAndWritesTheCommand)
{
    ScriptedLogger logger(6);
    ASSERT_TRUE(logger.attached);
    loggersim::Pty& pty = logger.pty;
    portNo = 6;
    openCMPort(6);
    awaitIdentity();
    // Sent by the logger but not yet read by the program when the next
    // command goes out: dropped. (The event loop does not run meanwhile.)
    pty.write("i STALE X\r");
    QElapsedTimer waited;
    waited.start();
    while (rt::GetInQLen(6) < 10 && waited.elapsed() < 3000)
        QThread::msleep(1);
    ASSERT_EQ(rt::GetInQLen(6), 10);
    txCommand("I\r", 2);
    EXPECT_EQ(pty.readAvailable(3000), "I\r");
    pump(100);
    EXPECT_STREQ(eIdDatalogger, "");
    EXPECT_EQ(COMPortOpened, 1);
    EXPECT_TRUE(emphasis(6));
}

TEST_F(SerialTest, AReadNotificationWithNothingToReadLeavesThePortListening)
{
    ScriptedLogger logger(4);
    ASSERT_TRUE(logger.attached);
    loggersim::Pty& pty = logger.pty;
    portNo = 4;
    openCMPort(4);
    // Once with nothing received, once in the middle of a line: the port
    // stays open, and the line comes whole.
    const rt::ComCounters before = rt::comCounters(4);
    awaitIdentity();
    ASSERT_TRUE(rt::provokeEmptyReadNotification(4));
    const long heard = rt::comCounters(4).notifications;
    pty.write("i PA");
    ASSERT_TRUE(waitUntil([&] { return rt::comCounters(4).notifications > heard; }));
    ASSERT_TRUE(waitUntil([] { return rt::provokeEmptyReadNotification(4); }));
    pty.write("RT X\r");
    EXPECT_TRUE(waitUntil([] { return std::strcmp(eIdDatalogger, "PART") == 0; }));
    EXPECT_STREQ(eDeviceName, "X");
    EXPECT_EQ(rt::GetComStat(4), 0);
    EXPECT_EQ(rt::comCounters(4).transientErrors, before.transientErrors + 2);
    EXPECT_EQ(rt::comCounters(4).hangUps, before.hangUps);
}

TEST_F(SerialTest, ADeviceThatGoesAwayIsClosedAndTheNextCommandReopens)
{
    auto pty = std::make_unique<loggersim::Pty>();
    ASSERT_TRUE(pty->open());
    const std::string path = std::string(testProgramDir()) + "/logger-link";
    ASSERT_TRUE(pty->linkTo(path));
    rt::setPortDevice(7, path);
    portNo = 7;
    check_COMPort_available(0);
    ASSERT_EQ(portNo, 7);
    awaitIdentity();
    pty->write("i PART");
    pump(50);
    const rt::ComCounters before = rt::comCounters(7);
    pty.reset(); // the cable is pulled
    ASSERT_TRUE(waitUntil([] { return rt::GetComStat(7) < 0; }, 3000));
    const rt::ComCounters closed = rt::comCounters(7);
    EXPECT_EQ(closed.hangUps, before.hangUps + 1);
    pump(300); // no notifier fires for the dead device any more
    EXPECT_EQ(rt::comCounters(7).notifications, closed.notifications);
    EXPECT_LT(rt::GetInQLen(7), 0);

    txCommand("I\r", 2);
    EXPECT_EQ(COMPortOpened, 0);
    EXPECT_TRUE(dimmed(7));
    EXPECT_FALSE(emphasis(7));

    // Plugged in again under the same name: the next command reopens it.
    loggersim::Pty again;
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.linkTo(path));
    txCommand("M\r", 2);
    EXPECT_EQ(again.readAvailable(500), "M\r");
    txCommand("I\r", 2);
    EXPECT_EQ(COMPortOpened, 1);
    EXPECT_FALSE(dimmed(7));
}

TEST_F(SerialTest, ChoosingAPortInTheMenuSwitchesAndListensOnIt)
{
    ScriptedLogger logger2(2), logger8(8);
    ASSERT_TRUE(logger2.attached && logger8.attached);
    loggersim::Pty& pty8 = logger8.pty;
    portNo = 2;
    check_COMPort_available(0);
    COMPortSelectCallBack(bar(), MENU_COM1 + 7, nullptr, hMainPanel);
    EXPECT_EQ(portNo, 8);
    EXPECT_TRUE(checked(8));
    EXPECT_FALSE(checked(2));
    EXPECT_LT(rt::GetComStat(2), 0);
    awaitIdentity();
    pty8.write("i EIGHT D\r");
    EXPECT_TRUE(waitUntil([] { return std::strcmp(eIdDatalogger, "EIGHT") == 0; }));

    // An item that belongs to no port leaves the selection alone.
    COMPortSelectCallBack(bar(), MENU_ABOUT, nullptr, hMainPanel);
    EXPECT_EQ(portNo, 8);
}

} // namespace
