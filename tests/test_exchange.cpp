// The exchange state machine and the commands that start it, driven tick by
// tick against loggers scripted on real pseudo-terminals: every repeat and
// time-out lands on its exact tick.
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "exchange/operations.h"
#include "exchange/result.h"
#include "link/logger_settings.h"
#include "local_time.h"
#include "rt/clock.h"
#include "table/summary.h"
#include "test_serial_support.h"

namespace {

// Sends a line as the logger and runs the event loop until the receive
// handler has handed it to the parser.
void arrives(ScriptedLogger& logger, const std::string& line)
{
    // Emptied first, so that a line left over from an earlier answer cannot satisfy the wait below
    // before the new line has come.
    rxBuf[0] = '\0';
    // The carriage return ends the line for the program; callers pass the text without it.
    logger.pty.write(line + "\r");
    // The parser may cut the line into fields in place: its first field shows it came.
    const std::string first = line.substr(0, line.find(' '));
    // Two outcomes count as arrival. For "d 235 450 551" the buffer may hold "d" followed by a
    // NUL, once the parser has cut the line at its blanks, or still the whole text. A line without
    // a blank, such as ">", is its own first field, because substr with npos takes all of it.
    EXPECT_TRUE(waitUntil([&] {
        // The length plus one takes the terminating NUL into the comparison, so a buffer that
        // merely begins with the same letters does not match as a cut first field.
        return std::strncmp(rxBuf, first.c_str(), first.size() + 1) == 0 ||
               std::strncmp(rxBuf, line.c_str(), line.size()) == 0;
    })) << line;
}

// Used to count commands in what a logger heard: "I\rI\r" holds "I\r" twice.
int countOf(const std::string& haystack, const std::string& needle)
{
    int n = 0;
    // Each search resumes one character after the last hit, not after its end, so overlapping hits
    // would count too. The commands counted here end in a carriage return and cannot overlap.
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class ExchangeTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        tick100msCnt = 0;
        clearFile_InfoData(0);
    }
    int bar() const { return rt::GetPanelMenuBar(hMainPanel); }
    std::string status() const { return statusWithoutClock(); }
    void info() { dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0); }
    void download() { cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, rt::EVENT_COMMIT, nullptr, 0, 0); }
    void quit() { QuitDownloadCallBack(hProgressPanel, PROGRESS_QUIT, rt::EVENT_COMMIT, nullptr, 0, 0); }
    void autoConnect() { AutoConnectCallBack(bar(), MENU_AUTOCONNECT, nullptr, hMainPanel); }
    // The status line of a search that found no logger on the ports asked.
    static std::string searchFailed(const std::vector<int>& asked)
    {
        std::string text = "Cannot connect Datalogger! No answer on ";
        for (size_t i = 0; i < asked.size(); ++i)
            text += (i ? ", COM" : "COM") + std::to_string(asked[i]) + " (" + rt::portDevice(asked[i]) + ")";
        return text + "; check that the logger is switched on and its cable is plugged in.";
    }
    // Ticks until the state word leaves `state`; the number of ticks taken.
    int ticksWhile(int state, int limit = 200)
    {
        int n = 0;
        while (wState == state && n < limit) {
            tick();
            ++n;
        }
        return n;
    }
    // Ticks until the connect is over; the number of ticks taken.
    int ticksWhileConnecting(int limit = 200)
    {
        int n = 0;
        while ((wState == kStateConnect || wState == kStateConnectParams) && n < limit) {
            tick();
            ++n;
        }
        return n;
    }
    // After an exchange has ended nothing is in flight, and whatever the
    // logger still sends is no answer.
    void expectNothingInFlight()
    {
        EXPECT_EQ(sendCmdChar, 0);
        EXPECT_EQ(ackCmdChar, 0);
    }
    // Runs the connect on `logger` up to the parameter answer (ticks 1 and 2).
    void connectThrough(ScriptedLogger& logger, const char* params)
    {
        tick();
        ASSERT_EQ(logger.sent(), "I\r");
        logger.answer("i TV-316 TLV4150");
        tick();
        ASSERT_EQ(wState, kStateConnectParams);
        ASSERT_EQ(logger.sent(), "M\r");
        logger.answer(params);
    }
};

TEST_F(ExchangeTest, InfoOverReadingsOfAFileOrTheArchiveSaysWhereTheyStay)
{
    // Info makes set 1 the logger's: readings it held from a file or the
    // archive leave the window, and the status line says they are not lost.
    const struct {
        const char* name;
        const char* heldName; // what set 1 held; empty: nothing
        const char* status;
    } cases[] = {
        {"nothing held", "", "Datalogger Connected."},
        {"a file", "/home/u/office.txt",
         "Datalogger Connected. Set 1 now holds the logger's information; the file stays on disk."},
        {"an archive range", "Archive TV-316 2025-03-01 08:00 - 2025-03-02 08:00",
         "Datalogger Connected. Set 1 now holds the logger's information; the range stays in the archive."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger(4);
        portNo = 4;
        openCMPort(4);
        loggedLength[0] = c.heldName[0] ? 12 : 0;
        std::snprintf(fileName, sizeof fileName, "%s", c.heldName);
        info();
        connectThrough(logger, "m 300 60 C 1D11 81F5");
        tick();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(loggedLength[0], 0);
    }
}

// The plain good case, followed through both questions: tick 1 sends I, tick 2 sends M, tick 3
// takes the parameters and ends the connect.
TEST_F(ExchangeTest, InfoConnectsOnTheSelectedPort)
{
    ScriptedLogger logger(4);
    portNo = 4;
    info();
    EXPECT_EQ(rt::topPopup(), hProgressPanel);
    // The timer counts up to 100. Starting a connect at 80 leaves it 20 ticks before the time-out.
    EXPECT_EQ(genTimer, 80u);
    connectThrough(logger, "m 300 60 C 1D11 81F5");
    tick();
    EXPECT_EQ(wState, kStateIdle);
    EXPECT_EQ(rt::topPopup(), 0);
    EXPECT_EQ(status(), "Datalogger Connected.");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorBlue);
    EXPECT_EQ(loggerConnected, 1);
    EXPECT_EQ(file1Saved, 0);
    EXPECT_STREQ(eId[0], "TV-316");
    EXPECT_EQ(eLength[0], 300);
    EXPECT_EQ(eSampleRate[0], 60);
    EXPECT_EQ(eUnit[0], 'C');
    // The last two fields of the parameter line are the halves of one 32-bit start time: 1D11 and
    // 81F5 join to 0x1D1181F5, which becomes the time of the first point.
    EXPECT_EQ(rtcPtr[0][0], 0x1D1181F5u);
    // The parameters announce 300 readings, but a connect fetches none of them.
    EXPECT_EQ(loggedLength[0], 0);
    EXPECT_STREQ(fileName, "*.txt");
    tick(2); // the fifth tick writes the port status
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS), "COM4 opened.");
    EXPECT_TRUE(prompts.seen.empty());
}

// The search gives each port it can open five ticks and passes over the others without spending
// time on them. With ports 3, 6 and 9 mapped it reaches port 6 at tick 5 and port 9 at tick 10.
TEST_F(ExchangeTest, AutoConnectSearchesTheAvailablePortsAndMovesTheCheckMark)
{
    ScriptedLogger start(3), silent(6), logger(9);
    portNo = 3;
    autoConnect();
    EXPECT_EQ(prePortNo, 3);
    EXPECT_EQ(start.sent(), "I\r");
    tick(4);
    // Nothing may reach port 6 during the first four ticks, as port 3 still has its turn.
    EXPECT_EQ(silent.sent(0), "");
    tick(); // fifth tick: on to port 6, skipping 4 and 5
    EXPECT_EQ(portNo, 6);
    EXPECT_EQ(silent.sent(), "I\r");
    tick(4);
    EXPECT_EQ(logger.sent(0), "");
    tick(); // tenth tick: port 9
    EXPECT_EQ(portNo, 9);
    EXPECT_EQ(logger.sent(), "I\r");
    logger.answer("i TV-316 TLV4150");
    tick();
    EXPECT_EQ(logger.sent(), "M\r");
    logger.answer("m 30 2 C 0 0");
    tick();
    EXPECT_EQ(wState, kStateIdle);
    EXPECT_EQ(status(), "Datalogger Connected.");
    EXPECT_EQ(portNo, 9);
    // Menu items count from COM1, so port 9 is MENU_COM1 + 8 and the start port 3 is MENU_COM1 +
    // 2. The mark has to move with the port, or the menu would show a port that is not in use.
    EXPECT_TRUE(rt::GetMenuChecked(bar(), MENU_COM1 + 8));
    EXPECT_FALSE(rt::GetMenuChecked(bar(), MENU_COM1 + 2));
    EXPECT_EQ(start.sent(0) + silent.sent(0), ""); // one I each
}

TEST_F(ExchangeTest, AutoConnectWithNoLoggerAnywhereEndsWithTwentyTicksOnTheStartPort)
{
    std::vector<std::unique_ptr<ScriptedLogger>> ports;
    for (int port = 1; port <= 16; ++port)
        ports.push_back(std::make_unique<ScriptedLogger>(port));
    portNo = 3;
    autoConnect();
    tick(79);
    std::vector<std::string> heard;
    for (int port = 1; port <= 16; ++port)
        heard.push_back(ports[port - 1]->sent(0));
    // Back at the start port at the 80th tick, which is then asked as Info
    // asks: an I every 5 ticks, 20 ticks in all.
    // The status line as wide as in a window on a small screen.
    auto* line = rt::panelWidget(hMainPanel)->findChild<QLineEdit*>("STATUS");
    ASSERT_NE(line, nullptr);
    line->resize(600, line->height());
    std::string startPort;
    int n = 79;
    while (wState == kStateConnect && n < 200) {
        tick();
        ++n;
        startPort += ports[2]->sent(0);
    }
    EXPECT_EQ(n, 100);
    EXPECT_EQ(startPort, "I\rI\rI\rI\r");
    EXPECT_EQ(portNo, 3);
    EXPECT_EQ(rt::GetComStat(3), 0); // the start port is open again
    const std::string failed = searchFailed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(status(), failed);
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, "Warning!");
    EXPECT_EQ(prompts.seen[0].text, "Cannot connect Datalogger!");
    // The box gives the cause below its text. The status line, too narrow
    // for all sixteen ports, keeps both ends of the text with "…" between
    // them and holds the whole text in its tooltip.
    EXPECT_EQ(prompts.seen[0].detail, failed.substr(std::string("Cannot connect Datalogger! ").size()));
    const QString shown = line->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Cannot connect Datalogger!")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("plugged in.")) << shown.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
    EXPECT_EQ(line->toolTip().toStdString(), failed);
    EXPECT_EQ(rt::topPopup(), 0);
    EXPECT_EQ(loggerConnected, 0);
    for (int port = 1; port <= 16; ++port)
        EXPECT_GE(countOf(heard[port - 1], "I\r"), 1) << port;
}

TEST_F(ExchangeTest, ASearchThatEndsEarlyGoesBackToTheStartPort)
{
    struct Case {
        const char* name;
        bool quit;    // Quit while port 7 is asked
        bool answerI; // port 7 answers I but never M
        int failTick;
    } cases[] = {
        {"Quit during the search", true, false, 6},
        {"a port that answers I but never M", false, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger start(3), other(7);
        portNo = 3;
        prompts.seen.clear();
        autoConnect();
        tick(5);
        ASSERT_EQ(portNo, 7);
        ASSERT_EQ(other.sent(), "I\r");
        if (c.answerI)
            other.answer("i TV-316 TLV4150");
        if (c.quit)
            quit();
        EXPECT_EQ(5 + ticksWhileConnecting(), c.failTick);
        EXPECT_EQ(status(), c.quit ? "Cannot connect Datalogger!" : searchFailed({3, 7}));
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Cannot connect Datalogger!"});
        EXPECT_EQ(prompts.seen.at(0).detail, c.quit ? "" : searchFailed({3, 7}).substr(27));
        EXPECT_EQ(portNo, 3);
        EXPECT_EQ(rt::GetComStat(3), 0);
        EXPECT_LT(rt::GetComStat(7), 0);
        EXPECT_TRUE(rt::GetMenuChecked(bar(), MENU_COM1 + 2));
        EXPECT_FALSE(rt::GetMenuChecked(bar(), MENU_COM1 + 6));
        expectNothingInFlight();
        load_iniFile(1); // the port kept at exit
        EXPECT_NE(readFile(testProgramDir() + "/local.ini").find("COMPortNo = 3\r\n"), std::string::npos);
    }
}

TEST_F(ExchangeTest, AConnectWhoseAnswersCameIsNeverReportedAsFailed)
{
    enum Start { kAutoOnePort, kInfo, kDownload };
    struct Case {
        const char* name;
        Start start;
        int iAfterTick; // the logger answers I after this tick; 0 never
        int mAfterTick; // and M after this one
        bool quitAfterM;
        int endTick;
        const char* result;
        const char* wire;
    } cases[] = {
        // The search is back at its start port after 5 ticks.
        {"one usable port, I answered after the fifth tick", kAutoOnePort, 5, 6, false, 7, "Datalogger Connected.",
         "I\rI\rM\r"},
        {"one usable port, silent: four more I in 20 ticks", kAutoOnePort, 0, 0, false, 25,
         "Cannot connect Datalogger!", "I\rI\rI\rI\rI\r"},
        {"M answered in the last tick before the time-out", kInfo, 1, 19, false, 20, "Datalogger Connected.",
         "I\rM\rM\rM\rM\r"},
        {"Quit after the logger answered: connected, no download", kDownload, 1, 2, true, 3, "Datalogger Connected.",
         "I\rM\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger(3);
        portNo = 3;
        prompts.seen.clear();
        if (c.start == kAutoOnePort) {
            autoConnect();
        } else {
            // The search opens its ports itself; Info and Download use the selected port, which is
            // opened here beforehand.
            openCMPort(3);
            c.start == kInfo ? info() : download();
        }
        std::string wire = logger.sent(c.start == kAutoOnePort ? 200 : 0);
        int n = 0;
        while ((wState == kStateConnect || wState == kStateConnectParams) && n < 200) {
            tick();
            ++n;
            wire += logger.sent(5);
            // The answers follow the reading of the wire, so each reaches the program after the
            // tick named in the table and is acted on at the next one.
            if (n == c.iAfterTick)
                logger.answer("i TV-316 TLV4150");
            if (n == c.mAfterTick)
                logger.answer("m 30 2 C 0 0");
            // Quit comes after the full answer is in. The connect still ends well, and the
            // expected wire has no D: Quit drops the download that would have followed.
            if (n == c.mAfterTick && c.quitAfterM)
                quit();
        }
        EXPECT_EQ(n, c.endTick);
        EXPECT_EQ(wire, c.wire);
        // False in one case, the silent search. Its status line also names the port asked, which
        // the table's short text leaves out.
        const bool searchFound = c.start != kAutoOnePort || c.iAfterTick != 0;
        EXPECT_EQ(status(), searchFound ? std::string(c.result) : searchFailed({3}));
        EXPECT_EQ(wState, kStateIdle);
        EXPECT_EQ(portNo, 3);
        EXPECT_EQ(rt::topPopup(), 0);
    }
}

// A click prepares a command, but the next tick sends it. A line that comes in between cannot be
// its answer, so the command must still go out and the exchange must still wait. If the early
// prompt were accepted, a setting would be reported good before the logger had heard of it.
TEST_F(ExchangeTest, ALineBeforeTheCommandWentOutIsNoAnswer)
{
    struct Case {
        const char* name;
        rt::CtrlCallback button;
        bool setting;
        const char* line;
        const char* wire;
        int state;
    } cases[] = {
        {"Info, prompt", dataloggerInfoCallBack, false, ">", "I\r", kStateConnect},
        {"Set ID, prompt", setIDCallBack, true, ">", "J TV-316 1\r", kStateSetting},
        {"Set ID, a line without keyword", setIDCallBack, true, "hello", "J TV-316 1\r", kStateSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stops while its exchange is still waiting, so the state and the popup it
        // leaves have to be cleared before the next one.
        resetExchange();
        rt::RemovePopup(1);
        ScriptedLogger logger(3);
        portNo = 3;
        openCMPort(3);
        // A blank status line makes any report written too early visible in the last check.
        sendUserMessage("", kColorBlue);
        // Setting commands are given from the settings panel, which has to be open first.
        if (c.setting)
            LoggerSetting(bar(), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
        c.button(c.setting ? hSetPanel : hMainPanel, 0, rt::EVENT_COMMIT, nullptr, 0, 0);
        // Must stay between the click and the tick: this is the moment in which the command is
        // prepared but not yet sent.
        arrives(logger, c.line);
        tick();
        EXPECT_EQ(logger.sent(), c.wire);
        EXPECT_EQ(wState, c.state);
        EXPECT_EQ(status(), "");
    }
    // The last case leaves a setting under way, which must not run on into the next test.
    resetExchange();
}

// With no port to open there is nobody to wait for, so the search does not run its 100 ticks. The
// start port's five ticks pass and the sixth ends it, with a text that speaks of the missing port
// instead of a silent logger.
TEST_F(ExchangeTest, AutoConnectWithoutAnyPortFailsAfterTheFirstFiveTicks)
{
    portNo = 3;
    autoConnect();
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid port number!"});
    EXPECT_EQ(ticksWhile(kStateConnect), 6);
    EXPECT_EQ(status(), "Cannot connect Datalogger! No serial port could be opened; check that the logger's cable or "
                        "adapter is plugged in.");
    EXPECT_EQ(portNo, 3);
}

TEST_F(ExchangeTest, ConnectTimeOutsAndQuit)
{
    struct Case {
        const char* name;
        bool answerI;   // the logger answers I (but never M)
        int quitAtTick; // 0: no Quit
        int failTick;
        const char* wire; // what the logger heard
    } cases[] = {
        {"silent port: four I, fails at the 20th tick", false, 0, 20, "I\rI\rI\rI\r"},
        {"M never answered: repeated every 5 ticks", true, 0, 20, "I\rM\rM\rM\rM\r"},
        {"Quit while connecting fails at the next tick", false, 3, 4, "I\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger(5);
        portNo = 5;
        openCMPort(5);
        prompts.seen.clear();
        info();
        std::string wire;
        int n = 0;
        while (wState == kStateConnect || wState == kStateConnectParams) {
            tick();
            ++n;
            wire += logger.sent(c.answerI && n == 1 ? 200 : 5);
            if (c.answerI && n == 1)
                logger.answer("i TV-316 X");
            if (n == c.quitAtTick)
                quit();
            // The loop has no limit of its own, so a connect that never ended would hang the test
            // without this.
            ASSERT_LT(n, 200);
        }
        EXPECT_EQ(n, c.failTick);
        EXPECT_EQ(wire, c.wire);
        EXPECT_EQ(status(), "Cannot connect Datalogger!");
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Cannot connect Datalogger!"});
        EXPECT_EQ(wState, kStateIdle);
        expectNothingInFlight();
    }
}

// Each case runs a connect, then D, the logger's parameter line and its record lines, and counts
// the ticks from the last line to the end. Three readings make one point, so 9 readings are
// complete with three points, while 10 ask for four and still end as incomplete, since four points
// would need 12.
TEST_F(ExchangeTest, DownloadsEndGoodOrFailedOnTheirTick)
{
    struct Case {
        const char* name;
        int readings;
        int pointsSent;
        int quitAfter;  // points before Quit; -1 none
        bool prompt;    // the logger answers Q with its prompt
        int ticksToEnd; // ticks after the last line until the end
        const char* result;
        int pointsKept;
        ExchangeEnd end;                   // how the exchange says it ended
        bool quitFirst = false;            // Quit before the logger's first answer to D
        const char* firstAnswer = nullptr; // that answer, when not the parameter line
    } cases[] = {
        {"record count 0", 0, 0, -1, false, 1, "Download OK!", 0, ExchangeEnd::Complete},
        {"nine readings, three points", 9, 3, -1, false, 1, "Download OK!", 3, ExchangeEnd::Complete},
        {"record count 10: four points, failed two ticks later", 10, 4, -1, false, 2, "Download failed!", 4,
         ExchangeEnd::Incomplete},
        {"Quit after 100 points, prompt", 900, 101, 100, true, 2, "Download failed!", 101, ExchangeEnd::Stopped},
        {"Quit after 100 points, no prompt", 900, 101, 100, false, 90, "Download failed!", 101, ExchangeEnd::Stopped},
        {"logger stops sending", 300, 7, -1, false, 80, "Download failed!", 7, ExchangeEnd::TimedOut},
        {"Quit before the parameter answer", 900, 0, -1, true, 2, "Download failed!", 0, ExchangeEnd::Stopped, true},
        {"Quit before the first answer, the prompt", 900, 0, -1, true, 2, "Download failed!", 0, ExchangeEnd::Stopped,
         true, ">"},
        {"Quit when every point has arrived", 9, 3, 3, false, 1, "Download OK!", 3, ExchangeEnd::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogger logger(2);
        portNo = 2;
        openCMPort(2);
        prompts.seen.clear();
        // Cleared so that the checks at the end show this download set them, a failed or empty one
        // included.
        loggerDownloaded = 0;
        fileFirst = 0;
        download();
        const std::string params = "m " + std::to_string(c.readings) + " 60 C 1D11 81F5";
        connectThrough(logger, params.c_str());
        tick();
        ASSERT_EQ(wState, kStateDownload);
        // From 20 to the limit of 100 there are 80 ticks, which is how long a logger that stops
        // sending is waited for.
        EXPECT_EQ(genTimer, 20u);
        EXPECT_EQ(logger.sent(), "D\r");
        if (c.quitFirst)
            quit();
        // Waits until the program no longer expects the parameter answer. Record lines sent from
        // then on find it ready for them.
        logger.answer(c.firstAnswer ? c.firstAnswer : params, [] { return ackCmdChar != 'm'; });
        for (int i = 0; i < c.pointsSent; ++i) {
            // Quit falls before the line with this index. With 100, one hundred points are in, the
            // 101st line is still sent and kept, and its arrival is what makes the program send Q.
            if (i == c.quitAfter)
                quit();
            const int before = loggedLength[0];
            // Each record line is waited for until it has been counted as a point, so the number
            // of points is exact when Quit is pressed.
            logger.answer("d 235 450 551", [before] { return loggedLength[0] == before + 1; });
        }
        // The loop ends before its index reaches this value, so Quit after the last point has to
        // be pressed here. All three points are in by then, no Q is sent and the download still
        // counts as complete.
        if (c.quitAfter == c.pointsSent)
            quit();
        // Q goes out once for each line the logger sent after Quit.
        const bool stopped = c.quitFirst || (c.quitAfter >= 0 && c.quitAfter < c.pointsSent);
        EXPECT_EQ(logger.sent(stopped ? 200 : 0), stopped ? "Q\r" : "");
        if (stopped && c.prompt)
            logger.answer(">");
        EXPECT_EQ(ticksWhile(kStateDownload), c.ticksToEnd);
        EXPECT_EQ(status(), c.result);
        EXPECT_EQ(loggedLength[0], c.pointsKept);
        EXPECT_EQ(lastExchange.end, c.end);
        EXPECT_EQ(lastExchange.pointsReceived, c.pointsKept);
        // Rounded up: 9 readings give 3 points, 10 give 4, 900 give 300 and 0 give 0.
        EXPECT_EQ(lastExchange.pointsExpected, (c.readings + 2) / 3);
        EXPECT_TRUE(lastExchange.download);
        // Set even when the download failed or brought no point, so the next command asks before
        // it replaces the data.
        EXPECT_EQ(loggerDownloaded, 1);
        EXPECT_EQ(fileFirst, 1);
        EXPECT_EQ(downloadCmd, 0);
        EXPECT_EQ(rt::topPopup(), 0);
        const bool failed = std::string(c.result) == "Download failed!";
        EXPECT_EQ(prompts.count(rt::Prompt::Message), failed ? 1 : 0);
        // Without a point the index below would be -1.
        if (c.pointsKept) {
            // Points lie one sample interval apart and the first carries the start time itself, so
            // the 101st is 100 times 60, or 6000, seconds later.
            EXPECT_EQ(rtcPtr[0][c.pointsKept - 1], 0x1D1181F5u + 60u * (c.pointsKept - 1));
        }
        // Record lines that come after the end are no part of the download.
        expectNothingInFlight();
        arrives(logger, "d 235 450 551");
        EXPECT_EQ(loggedLength[0], c.pointsKept);
        // A late line must not draw another Q or any other command from the program either.
        EXPECT_EQ(logger.sent(0), "");
    }
}

// A pulled cable or a damaged line ends the download at the next tick, not
// after the time-out: the points that came stay, the cause is said, and the
// port box stops calling a port open whose line is gone.
TEST_F(ExchangeTest, APulledCableOrADamagedLineEndsTheDownloadAtTheNextTick)
{
    // Both cases get three of ten points before the trouble starts. The fourth line of the second
    // case has a letter inside a number.
    struct Case {
        const char* name;
        bool pull;              // the cable is pulled after three points
        const char* fourthLine; // else the fourth record line
        const char* status;
        ExchangeEnd end;
        int damagedPoint;
        const char* portBox;
    } cases[] = {
        {"cable pulled", true, nullptr, "Download failed! The logger's line was closed.", ExchangeEnd::LineClosed, 0,
         "COM2: line closed"},
        {"damaged fourth line", false, "d 235 4x0 551", "Download failed! The logger sent a damaged line.",
         ExchangeEnd::DamagedLine, 4, "COM2 opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        clearFile_InfoData(0);
        ScriptedLogger logger(2);
        portNo = 2;
        openCMPort(2);
        // Marks the port as open for the status box, whose text is compared at the end.
        COMPortOpened = 1;
        prompts.seen.clear();
        download();
        const char* params = "m 30 60 C 1D11 81F5";
        connectThrough(logger, params);
        tick();
        ASSERT_EQ(wState, kStateDownload);
        logger.answer(params, [] { return ackCmdChar != 'm'; });
        for (int i = 0; i < 3; ++i) {
            const int before = loggedLength[0];
            logger.answer("d 235 450 551", [before] { return loggedLength[0] == before + 1; });
        }
        if (c.pull) {
            logger.pty.close();
            // The closed line is noticed by the event loop, not by a tick. Waiting for the flag
            // first makes the single tick counted below the one that acts on it.
            ASSERT_TRUE(waitUntil([] { return portLineClosed != 0; }));
        } else {
            // The damaged line adds no point, so the wait looks at the damage flag instead of the
            // point count.
            logger.answer(c.fourthLine, [] { return eDamagedLine != 0; });
        }
        EXPECT_EQ(ticksWhile(kStateDownload), 1);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{c.status});
        EXPECT_EQ(loggedLength[0], 3);
        EXPECT_EQ(loggerDownloaded, 1);
        EXPECT_EQ(lastExchange.end, c.end);
        EXPECT_EQ(lastExchange.pointsReceived, 3);
        EXPECT_EQ(lastExchange.pointsExpected, 10);
        // Counted from 1, so after three good points the damaged one is 4; 0 stands for none.
        EXPECT_EQ(lastExchange.damagedPoint, c.damagedPoint);
        // Five ticks in a row include one that writes the port status, wherever the counter
        // stands.
        tick(5);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS), c.portBox);
    }
}

// A search that finds no logger moves the program to the port it began on
// for this run, but the settings file keeps the user's port: only a port
// where a logger answered, or one the user chose, replaces it.
TEST_F(ExchangeTest, TheUsersPortStaysUnlessALoggerAnsweredOrTheUserChose)
{
    // The three cases end with the program on a port other than the 3 in the file. They differ in
    // whether that port has earned its place there.
    struct Case {
        const char* name;
        bool loggerOnOne; // the logger on COM1 answers
        bool userChoosesFive;
        const char* kept;
    } cases[] = {
        {"nobody answers on COM1", false, false, "COMPortNo = 3\r\n"},
        {"the logger answers on COM1", true, false, "COMPortNo = 1\r\n"},
        {"the user chooses COM5", false, true, "COMPortNo = 5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        writeSettingsFile(shippedSettings()); // COMPortNo = 3
        load_iniFile(0);
        // Has to come after the settings are read and before the two loggers are made: COM3 must
        // be missing, while the ports the loggers map must stay.
        mapPortsNowhere();
        ASSERT_EQ(portNo, 3);
        ScriptedLogger one(1), five(5);
        prompts.seen.clear();
        autoConnect(); // COM3 is missing: the scan opens COM1 and asks it
        ASSERT_EQ(portNo, 1);
        if (c.loggerOnOne) {
            EXPECT_EQ(one.sent(), "I\r");
            one.answer("i TV-316 TLV4150");
            tick(5);
            one.answer("m 30 60 C 1D11 81F5");
        }
        ticksWhileConnecting();
        if (!c.loggerOnOne) {
            // The status line names the ports asked and what to check.
            EXPECT_EQ(status(), searchFailed({1, 5}));
            EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Cannot connect Datalogger!"});
        }
        // The choice comes after the failed search, so it is the user's own act and not the search
        // that puts 5 into the file.
        if (c.userChoosesFive)
            COMPortSelectCallBack(bar(), MENU_COM1 + 4, nullptr, hMainPanel);
        load_iniFile(1);
        EXPECT_NE(readFile(testProgramDir() + "/local.ini").find(c.kept), std::string::npos);
        mapPortsNowhere();
    }
    // The last case leaves COM5 in the file, which later tests would otherwise read.
    writeSettingsFile(shippedSettings());
}

TEST_F(ExchangeTest, TheUnsavedDownloadQuestionComesFirst)
{
    struct Case {
        const char* name;
        int answer;
        int state;
    } cases[] = {{"Auto connect", 0, kStateIdle},    {"Info", 0, kStateIdle},    {"Download", 0, kStateIdle},
                 {"Auto connect", 1, kStateConnect}, {"Info", 1, kStateConnect}, {"Download", 1, kStateConnect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.answer ? " yes" : " no"));
        resetExchange();
        rt::RemovePopup(1);
        loggerDownloaded = 1;
        prompts.seen.clear();
        prompts.answers = {c.answer};
        const std::string name = c.name;
        if (name == "Info")
            info();
        else if (name == "Download")
            download();
        else
            autoConnect();
        ASSERT_GE(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].kind, rt::Prompt::Choice);
        EXPECT_EQ(prompts.seen[0].text, "The Data will be cleared! Are you Sure?");
        EXPECT_EQ(wState, c.state);
        EXPECT_EQ(loggerDownloaded, 1); // set 0 is not replaced before the logger answers
        EXPECT_EQ(rt::topPopup(), c.answer ? hProgressPanel : 0);
        if (!c.answer) {
            EXPECT_EQ(status(), "WARNING: Data is not store !");
        }
    }
}

TEST_F(ExchangeTest, AKeptDownloadStaysUnsavedUntilSetZeroIsReplaced)
{
    struct Case {
        const char* name;
        bool search;  // Auto connect, else Info
        bool answers; // the logger answers
        int unsaved;
    } cases[] = {
        {"Info, no logger", false, false, 1},
        {"Auto connect, no logger", true, false, 1},
        {"Info, the logger answers", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        rt::RemovePopup(1);
        ScriptedLogger logger(3);
        portNo = 3;
        openCMPort(3);
        clearFile_InfoData(0);
        loggedLength[0] = 2;
        fileFirst = 1;
        loggerDownloaded = 1;
        file1Saved = 0;
        prompts.seen.clear();
        prompts.answers = {1};
        c.search ? autoConnect() : info();
        if (c.answers)
            connectThrough(logger, "m 30 2 C 0 0");
        ticksWhileConnecting();
        EXPECT_EQ(status(), c.answers  ? std::string("Datalogger Connected.")
                            : c.search ? searchFailed({3})
                                       : std::string("Cannot connect Datalogger!"));
        EXPECT_EQ(loggerDownloaded, c.unsaved);
        EXPECT_EQ(file1Saved, 0);
        EXPECT_EQ(loggedLength[0], c.unsaved ? 2 : 0);
        // While the download is kept, the next command asks again.
        prompts.seen.clear();
        prompts.answers = {0};
        info();
        EXPECT_EQ(prompts.count(rt::Prompt::Choice), c.unsaved);
    }
    resetExchange();
    rt::RemovePopup(1);
}

// A setting is sent at tick 1 and repeated every five ticks, at 6, 11 and so on, until it is
// answered or 80 ticks have passed.
TEST_F(ExchangeTest, SettingCommandsAreRepeatedUntilAnsweredOrTimedOut)
{
    // The clock command carries the current time, so the clock is held still to make its text
    // known in advance.
    rt::setFakeNow(localTime(2015, 6, 15, 12, 30, 45));
    struct Case {
        rt::CtrlCallback button;
        const char* wire;
        const char* answer;
    } cases[] = {
        {setIDCallBack, "J TV-316 1\r", "i TV-316 TLV"},
        {synPCTimeCallBack, "C 487686645\r", ">"},
        {setSampleRateCallBack, "S 2\r", "m 300 2 C 0 0"},
    };
    for (const Case& c : cases) {
        for (bool answered : {true, false}) {
            SCOPED_TRACE(std::string(c.wire) + (answered ? " answered" : " silent"));
            ScriptedLogger logger(3);
            portNo = 3;
            openCMPort(3);
            prompts.seen.clear();
            LoggerSetting(bar(), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
            ASSERT_EQ(wState, kStateSettingsOpen);
            c.button(hSetPanel, 0, rt::EVENT_COMMIT, nullptr, 0, 0);
            EXPECT_EQ(wState, kStateSetting);
            EXPECT_EQ(rt::topPopup(), hProgressPanel);
            tick();
            EXPECT_EQ(logger.sent(), c.wire);
            // Ticks 2 to 5 must send nothing; a faster repeat would show here.
            tick(4);
            EXPECT_EQ(logger.sent(0), "");
            tick(); // sixth tick: the repeat
            EXPECT_EQ(logger.sent(), c.wire);
            if (answered) {
                logger.answer(c.answer);
                tick();
                EXPECT_EQ(status(), "Setting OK!");
                EXPECT_TRUE(prompts.seen.empty());
            } else {
                std::string wire;
                // Six ticks have been made already, so the count goes on from there and compares
                // with the full 80.
                int n = 6;
                while (wState == kStateSetting && n < 200) {
                    tick();
                    ++n;
                    wire += logger.sent(0);
                }
                EXPECT_EQ(n, 80);
                // Two were read before this loop, at ticks 1 and 6. The rest fall on ticks 11, 16
                // and so on up to 76, which makes 14.
                EXPECT_EQ(countOf(wire, c.wire), 14);
                EXPECT_EQ(status(), "Setting failed!");
                EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Setting failed!"});
                expectNothingInFlight();
            }
            // Good or failed, a setting returns to the open settings panel and not to idle, so
            // that another can be tried; leaving the panel is what makes the program idle.
            EXPECT_EQ(wState, kStateSettingsOpen);
            EXPECT_EQ(rt::topPopup(), hSetPanel); // the settings panel stays open
            cLogExitCallBack(hSetPanel, SETLOGGER_EXIT, rt::EVENT_COMMIT, nullptr, 0, 0);
            EXPECT_EQ(wState, kStateIdle);
            EXPECT_EQ(rt::topPopup(), 0);
        }
    }
    // Later tests need the real clock back.
    rt::setFakeNow(std::nullopt);
}

// The logger took the setting: an answer that came just before the time-out
// tick, or just before Quit, is a good setting, not a failed one.
TEST_F(ExchangeTest, ASettingTheLoggerAnsweredIsNeverReportedAsFailed)
{
    // Both ways to end a wait early are tried against an answer that is already in.
    for (bool byQuit : {false, true}) {
        SCOPED_TRACE(byQuit ? "answer, then Quit" : "answer, then the time-out tick");
        ScriptedLogger logger(3);
        portNo = 3;
        openCMPort(3);
        prompts.seen.clear();
        LoggerSetting(bar(), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
        setIDCallBack(hSetPanel, SETLOGGER_SETID, rt::EVENT_COMMIT, nullptr, 0, 0);
        // The time-out comes when the timer reaches 100, so 99 leaves exactly one tick. For Quit
        // any moment well before that will do, here 50.
        while (genTimer < (byQuit ? 50u : 99u))
            tick();
        ASSERT_EQ(wState, kStateSetting);
        logger.answer("i TV-316 TLV");
        // Quit follows the answer with no tick in between, so the next tick finds both and has to
        // prefer the answer.
        if (byQuit)
            quit();
        tick();
        EXPECT_EQ(status(), "Setting OK!");
        EXPECT_TRUE(prompts.seen.empty());
        EXPECT_EQ(wState, kStateSettingsOpen);
        expectNothingInFlight();
        cLogExitCallBack(hSetPanel, SETLOGGER_EXIT, rt::EVENT_COMMIT, nullptr, 0, 0);
    }
}

} // namespace
