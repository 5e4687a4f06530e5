// The parser of the logger's answers, on captured lines: which lines are
// accepted, what they store, and when a download completes.
#include <QProgressBar>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "link/parser.h"
#include "records/stats.h"
#include "test_serial_support.h"

namespace {

class ParserTest : public LinkTest {
protected:
    void startDownload(int readings)
    {
        wState = kStateDownload;
        sendCmdChar = 'D';
        ackCmdChar = 'm';
        clearFile_InfoData(0);
        eLength[0] = readings;
        rtcPtr[0][0] = 1000;
        eSampleRateDatalogger = 60;
    }
};

TEST_F(ParserTest, OnlyTheAwaitedAnswerOrThePromptIsAccepted)
{
    struct Case {
        const char* line;
        char awaited;
        bool accepted;
    } cases[] = {
        {">", 'i', true},
        {">", 'm', true},
        {"i TV-316 X", 'i', true},
        {"m 3 2 C 0 0", 'i', false},
        {"I", 'i', false},
        {"d", 'd', false},
        {"I TV-316 X", 'i', false},
        {"M 3 2 C 0 0", 'm', false},
        {"ii A B", 'i', false},
        {"", 'i', false},
        {" i A B", 'i', false},
        // Nothing sent yet, so nothing awaited: no line is an answer.
        {">", 0, false},
        {"hello", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sendCmdChar = 'I';
        ackCmdChar = c.awaited;
        sendCmdTimer = 3;
        feed(c.line);
        EXPECT_EQ(sendCmdChar == 0, c.accepted);
        EXPECT_EQ(ackCmdChar, c.accepted ? 0 : c.awaited);
        EXPECT_EQ(sendCmdTimer == 0, c.accepted);
    }
}

TEST_F(ParserTest, IdentityAndParameterAnswersAreStored)
{
    ackCmdChar = 'i';
    sendCmdChar = 'I';
    feed("i TV-316 TLV4150");
    EXPECT_STREQ(eIdDatalogger, "TV-316");
    EXPECT_STREQ(eDeviceName, "TLV4150");

    ackCmdChar = 'm';
    sendCmdChar = 'M';
    feed("m 300 60 C 1D11 81F5");
    EXPECT_EQ(eLengthDatalogger, 300);
    EXPECT_EQ(eSampleRateDatalogger, 60);
    EXPECT_EQ(eUnitDatalogger, 'C');
    EXPECT_EQ(static_cast<unsigned>(eStartTime), 0x1D1181F5u);
    EXPECT_EQ(sendCmdChar, 0);

    // A start time past 2068 reads as a negative int, the same 32 bits.
    ackCmdChar = 'm';
    feed("m 0 1 F FFFF FFFF");
    EXPECT_EQ(static_cast<unsigned>(eStartTime), 0xFFFFFFFFu);
    EXPECT_EQ(eUnitDatalogger, 'F');
}

TEST_F(ParserTest, RecordLinesBecomePointsOfSetZero)
{
    struct Case {
        const char* line;
        double t, c, h;
    } cases[] = {
        {"d 235 450 551", 23.50001, 450.00001, 55.10001},
        {"d -52 E3 551", -5.19999, 10003.00001, 55.10001},
        {"d E5 E12 E7", 10005.00001, 10012.00001, 10007.00001},
        // The edges of what the sensors report, and blanks at the end.
        {"d -580 0 0", -57.99999, 0.00001, 0.00001},
        {"d 3020 99999 1000 ", 302.00001, 99999.00001, 100.00001},
        {"d +7 E0 E99", 0.70001, 10000.00001, 10099.00001},
    };
    startDownload(300);
    feed("m 300 60 C 0 3E8");
    ASSERT_EQ(ackCmdChar, 'd');
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        feed(c.line);
        ASSERT_EQ(loggedLength[0], static_cast<int>(i + 1));
        EXPECT_NEAR(vTemPtr[0][i], c.t, 1e-9);
        EXPECT_NEAR(vTem2Ptr[0][i], c.c, 1e-9);
        EXPECT_NEAR(vRhPtr[0][i], c.h, 1e-9);
        EXPECT_EQ(rtcPtr[0][i], 1000u + 60u * i);
        EXPECT_EQ(genTimer, 20u);
        EXPECT_EQ(sendCmdTimer, 5);
    }
    showDueProgress();
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Points: 6\n");
    // Error readings stay out of the extremes.
    EXPECT_NEAR(lpMaxVal[0][0], 302.00001, 1e-9);
}

// A record line that is not well formed is no measurement: the points
// before it stay, the logger is asked to stop, no later line is kept, and
// the download ends as failed with the reason.
TEST_F(ParserTest, DamagedRecordLinesAreNoPointsAndFailTheDownload)
{
    const std::string cases[] = {
        "d 235  450 551",  // a field missing between two blanks
        "d 235 450",       // the third field missing
        "d 1x 2y 3",       // not a number
        "d 235 450 551 7", // a field too many
        "d E 450 551",     // an error token without its code
        "d E-3 450 551",
        "d E100 450 551", // error codes go up to 99
        "d E999999999 450 551",
        "d 9999999999 450 551",  // beyond 32 bits
        "d 12345678901 450 551", // wider than a field
        "d 3021 450 551",        // temperature above 302
        "d -581 450 551",        // and below -58
        "d 235 100000 551",      // CO2 beyond 99999 ppm
        "d 235 -1 551",
        "d 235 450 1001", // humidity above 100 %
        "d -200000000 -450 -551",
        std::string("d 23\0"
                    "5 450 551",
                    14), // a NUL byte
        "d 235 4\x01"
        "50 551",          // a control byte
        "d 235 450 551\n", // ended by LF: part of a longer piece
        "d 235\t450 551",
        "d 235 450 55\xB1", // a byte above 127
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line);
        startDownload(300);
        genTimer = 20;
        feed("m 300 60 C 0 0");
        feed("d 1 2 3");
        ASSERT_EQ(loggedLength[0], 1);
        std::memcpy(rxBuf, line.data(), line.size());
        rxBuf[line.size()] = '\0';
        rxLen = static_cast<int>(line.size());
        eiPaser();
        EXPECT_EQ(loggedLength[0], 1);
        EXPECT_EQ(eDamagedLine, 1);
        EXPECT_EQ(sendCmdChar, 'Q');
        EXPECT_GE(genTimer, 100u);
        feed("d 4 5 6");
        EXPECT_EQ(loggedLength[0], 1);
        tick();
        EXPECT_EQ(wState, kStateIdle);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Download failed! The logger sent a damaged line.");
        EXPECT_NEAR(vTemPtr[0][0], 0.10001, 1e-9);
        prompts.seen.clear();
        eDamagedLine = 0;
    }
}

TEST_F(ParserTest, DownloadCompletesWhenThePointsCoverTheRecordCount)
{
    struct Case {
        int readings;
        int linesToComplete; // accepted lines after D, the parameter line included
    } cases[] = {{9, 4}, {10, 5}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        startDownload(c.readings);
        int lines = 0;
        feed("m 9 60 C 0 0");
        ++lines;
        while (sendCmdChar == 'D' && lines < 10) {
            feed("d 1 2 3");
            ++lines;
        }
        EXPECT_EQ(lines, c.linesToComplete);
        EXPECT_EQ(sendCmdChar, 0);
        EXPECT_EQ(ackCmdChar, 0);
        // Nothing more is accepted.
        feed("d 1 2 3");
        EXPECT_EQ(loggedLength[0], c.linesToComplete - 1);
    }
}

TEST_F(ParserTest, ProgressShowsThePointsOutOfTheCountAndTheTimeLeftOnTheLine)
{
    // 14.4 bytes a record line, 10 bits a byte, 9600 bits a second: 200
    // points take 3 s.
    struct Case {
        int readings;
        int points; // record lines fed after the parameter answer
        int expected;
        const char* left;
    } cases[] = {
        {4000 * 3, 0, 4000, "Time left: 1 min 00 s"},
        {5333 * 3, 0, 5333, "Time left: 1 min 20 s"},
        {2000 * 3, 1, 2000, "Time left: 30 s"}, // 29.985 s, never less than it takes
        {10, 0, 4, "Time left: 1 s"},           // a count that is no multiple of 3
        {9, 3, 3, "Time left: 0 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        startDownload(c.readings);
        showProgressText("Connecting ....");
        feed("m 9 60 C 0 0");
        for (int i = 0; i < c.points; ++i)
            feed("d 1 2 3");
        // The lines leave the popup alone; the tick shows what they brought,
        // once.
        EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Connecting ....");
        showDueProgress();
        EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Points: " + std::to_string(c.points) + "\n");
        EXPECT_EQ(rt::GetCtrlInt(hProgressPanel, PROGRESS_BAR), c.points);
        const auto* bar = qobject_cast<QProgressBar*>(rt::ctrlWidget(hProgressPanel, PROGRESS_BAR));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), c.expected);
        EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_TIMELEFT), c.left);
        EXPECT_TRUE(rt::GetCtrlVisible(hProgressPanel, PROGRESS_BAR));
        EXPECT_TRUE(rt::GetCtrlVisible(hProgressPanel, PROGRESS_TIMELEFT));
    }

    // A logger that announced nothing has nothing to measure against, and
    // the other texts of the popup come without the bar.
    startDownload(0);
    feed("m 0 60 C 0 0");
    showDueProgress();
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Points: 0\n");
    EXPECT_FALSE(rt::GetCtrlVisible(hProgressPanel, PROGRESS_BAR));
    startDownload(9);
    feed("m 9 60 C 0 0");
    showProgressText("Connecting ....");
    EXPECT_FALSE(rt::GetCtrlVisible(hProgressPanel, PROGRESS_BAR));
    EXPECT_FALSE(rt::GetCtrlVisible(hProgressPanel, PROGRESS_TIMELEFT));
}

TEST_F(ParserTest, RecordLinesBeforeTheParameterAnswerAreIgnored)
{
    startDownload(9);
    feed("d 1 2 3");
    EXPECT_EQ(loggedLength[0], 0);
    feed(">");
    EXPECT_EQ(ackCmdChar, 'd');
    feed("d 1 2 3");
    EXPECT_EQ(loggedLength[0], 1);
}

TEST_F(ParserTest, WhileQuitIsPendingEachRecordLineIsKeptAndAsksToStop)
{
    ScriptedLogger logger(3);
    ASSERT_TRUE(logger.attached);
    loggersim::Pty& pty = logger.pty;
    portNo = 3;
    openCMPort(3);
    startDownload(300);
    feed("m 300 60 C 0 0");
    feed("d 1 2 3");
    sendCmdChar = 'Q';
    feed("d 4 5 6");
    EXPECT_EQ(pty.readAvailable(500), "Q\r");
    EXPECT_EQ(loggedLength[0], 2);
    EXPECT_EQ(genTimer, 10u);
    EXPECT_EQ(sendCmdTimer, 5);
    EXPECT_EQ(sendCmdChar, 'Q');
    feed("d 7 8 9");
    EXPECT_EQ(pty.readAvailable(500), "Q\r");
    feed(">");
    EXPECT_EQ(sendCmdChar, 0);
    EXPECT_EQ(loggedLength[0], 3);
}

TEST_F(ParserTest, ASetThatIsFullTakesNoMorePointsAndTheDownloadFails)
{
    startDownload(17000); // more readings than the store holds
    feed("m 17000 60 C 0 0");
    for (int i = 0; i < kMaxPoints; ++i)
        feed("d 1 2 3");
    ASSERT_EQ(loggedLength[0], kMaxPoints);
    const double lastRh = vRhPtr[0][kMaxPoints - 1];
    feed("d 9 9 9");
    EXPECT_EQ(loggedLength[0], kMaxPoints);
    EXPECT_EQ(vRhPtr[0][kMaxPoints - 1], lastRh);
    EXPECT_GE(genTimer, 100u);
    EXPECT_EQ(sendCmdChar, 'Q');
}

} // namespace
