// End to end: the program and the logger simulator on a pseudo-terminal,
// with the timer ticking in real time; whole downloads, the logger's faults
// and settings the logger then remembers.
#include <memory>
#include <string>

#include "exchange/operations.h"
#include "link/logger_settings.h"
#include "rt/clock.h"
#include "test_serial_support.h"

namespace {

class EndToEndTest : public LinkTest {
protected:
    std::unique_ptr<loggersim::Simulator> sim;

    void startLogger(const loggersim::Options& options, int port = 3)
    {
        sim = std::make_unique<loggersim::Simulator>(options);
        ASSERT_TRUE(sim->start());
        rt::setPortDevice(port, sim->devicePath());
    }
    void TearDown() override
    {
        if (sim)
            sim->stop();
        LinkTest::TearDown();
    }
    // Lets the exchange run with a tick every 10 ms until it is over.
    void runExchange(int maxTicks = 3000)
    {
        for (int n = 0; n < maxTicks && wState != 0x100 && wState != 0x400; ++n) {
            pump(10);
            tick();
        }
    }
    std::string status() const { return rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS); }
    void autoConnect() { AutoConnectCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_AUTOCONNECT, nullptr, hMainPanel); }
    void download() { cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, rt::EVENT_COMMIT, nullptr, 0, 0); }
};

TEST_F(EndToEndTest, AFullDownloadEqualsTheLoggersRecording)
{
    loggersim::Options opt;
    opt.paced = false;
    startLogger(opt);
    autoConnect();
    runExchange();
    ASSERT_EQ(status(), "Datalogger Connected.");
    EXPECT_STREQ(eId[0], "TV-316");
    EXPECT_EQ(eLength[0], 5333 * 3);

    download();
    runExchange();
    ASSERT_EQ(status(), "Download OK!");
    const auto& rec = sim->recording();
    ASSERT_EQ(loggedLength[0], static_cast<int>(rec.size()));
    int errors = 0;
    for (size_t i = 0; i < rec.size(); ++i) {
        ASSERT_NEAR(vTemPtr[0][i], loggersim::programValue(rec[i], 0), 1e-9) << i;
        ASSERT_NEAR(vTem2Ptr[0][i], loggersim::programValue(rec[i], 1), 1e-9) << i;
        ASSERT_NEAR(vRhPtr[0][i], loggersim::programValue(rec[i], 2), 1e-9) << i;
        ASSERT_EQ(rtcPtr[0][i], opt.startTime + 60u * i) << i;
        errors += rec[i].error[0] + rec[i].error[1] + rec[i].error[2] != 0;
    }
    EXPECT_GT(errors, 0); // the recording carries error tokens, and they came through
    EXPECT_EQ(loggerDownloaded, 1);
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Points: 5333\n");
}

TEST_F(EndToEndTest, LoggerFaults)
{
    struct Case {
        const char* name;
        void (*set)(loggersim::Options&);
        const char* connect; // status after Auto connect
        const char* result;  // status after Download, if it got that far
        int points;          // points kept
    } cases[] = {
        {"echo and garbage", [](loggersim::Options& o) { o.echo = o.garbage = true; }, "Datalogger Connected.",
         "Download OK!", 400},
        {"more points than the count", [](loggersim::Options& o) { o.extraPoints = 5; }, "Datalogger Connected.",
         "Download OK!", 400},
        {"count not a multiple of 3", [](loggersim::Options& o) { o.oddCount = true; }, "Datalogger Connected.",
         "Download failed!", 400},
        {"stall after 150 points", [](loggersim::Options& o) { o.stallAfter = 150; }, "Datalogger Connected.",
         "Download failed!", 150},
        // Paced, so that the lines are read as they come: what was still on
        // its way when the line went dead is lost, as with a pulled cable.
        {"hang-up after 20 points", [](loggersim::Options& o) { o.hangUpAfter = 20, o.paced = true; },
         "Datalogger Connected.", "Download failed!", 20},
        {"silent", [](loggersim::Options& o) { o.silent = true; }, "Cannot connect Datalogger!", nullptr, 0},
        {"never answers M", [](loggersim::Options& o) { o.noM = true; }, "Cannot connect Datalogger!", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        loggerDownloaded = 0;
        clearFile_InfoData(0);
        loggersim::Options opt;
        opt.paced = false;
        opt.points = 400;
        c.set(opt);
        startLogger(opt);
        autoConnect();
        runExchange();
        EXPECT_EQ(status(), c.connect);
        if (c.result) {
            download();
            runExchange();
            EXPECT_EQ(status(), c.result);
            EXPECT_LE(loggedLength[0], c.points);
            EXPECT_GE(loggedLength[0], c.points - (opt.hangUpAfter >= 0 ? 1 : 0));
            EXPECT_EQ(loggerDownloaded, 1);
        }
        EXPECT_EQ(rt::topPopup(), 0);
        sim->stop();
        // The program goes on: a new exchange on the same port runs its course.
        prompts.seen.clear();
        resetExchange();
        loggerDownloaded = 0;
        dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0);
        runExchange();
        EXPECT_EQ(status(), "Cannot connect Datalogger!");
        prompts.seen.clear();
    }
}

TEST_F(EndToEndTest, TheLoggerRemembersWhatTheSettingsPanelSets)
{
    rt::setFakeNow(std::nullopt);
    loggersim::Options opt;
    opt.paced = false;
    opt.points = 3;
    startLogger(opt);
    portNo = 3;
    openCMPort(3);
    LoggerSetting(rt::GetPanelMenuBar(hMainPanel), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
    rt::SetCtrlText(hSetPanel, SETLOGGER_ID, "ROOM-7");
    setIDCallBack(hSetPanel, SETLOGGER_SETID, rt::EVENT_COMMIT, nullptr, 0, 0);
    runExchange();
    EXPECT_EQ(status(), "Setting OK!");
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, 300);
    setSampleRateCallBack(hSetPanel, SETLOGGER_SETRATE, rt::EVENT_COMMIT, nullptr, 0, 0);
    runExchange();
    EXPECT_EQ(status(), "Setting OK!");
    synPCTimeCallBack(hSetPanel, SETLOGGER_SYNCTIME, rt::EVENT_COMMIT, nullptr, 0, 0);
    runExchange();
    EXPECT_EQ(status(), "Setting OK!");
    cLogExitCallBack(hSetPanel, SETLOGGER_EXIT, rt::EVENT_COMMIT, nullptr, 0, 0);

    EXPECT_EQ(sim->id(), "ROOM-7");
    EXPECT_EQ(sim->sampleRate(), 300);
    EXPECT_EQ(sim->clock(), rtcValue);
    EXPECT_GT(rtcValue, 0);

    autoConnect();
    runExchange();
    EXPECT_STREQ(eId[0], "ROOM-7");
    EXPECT_EQ(eSampleRate[0], 300);
}

TEST_F(EndToEndTest, APortThatCannotBeOpenedIsReported)
{
    portNo = 3;
    COMPortSelectCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_COM1 + 4, nullptr, hMainPanel);
    EXPECT_EQ(portNo, 5);
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Invalid port number!"});
    tick(5);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS), "Invalid port number!");
}

} // namespace
