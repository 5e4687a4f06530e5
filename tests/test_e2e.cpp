// End to end: the program and the logger simulator on a pseudo-terminal,
// with the timer ticking in real time; whole downloads, the logger's faults,
// a noisy line, passing read errors, and settings the logger then remembers.
#include <QProgressBar>
#include <algorithm>
#include <memory>
#include <string>

#include "exchange/operations.h"
#include "exchange/result.h"
#include "link/logger_settings.h"
#include "local_time.h"
#include "records/clock_offset.h"
#include "records/store.h"
#include "rt/clock.h"
#include "test_serial_support.h"

namespace {

class EndToEndTest : public LinkTest {
protected:
    std::unique_ptr<loggersim::Simulator> sim;

    void startLogger(const loggersim::Options& options, int port = 3)
    {
        sim = std::make_unique<loggersim::Simulator>(options);
        const std::string path = uniqueLinkPath();
        ASSERT_TRUE(sim->start(path));
        rt::setPortDevice(port, path);
    }
    void TearDown() override
    {
        mapPortsNowhere(); // the program lets go of the port before the logger does
        if (sim)
            sim->stop();
        LinkTest::TearDown();
    }
    // One timer tick after `ms` milliseconds. The tests tick ten times
    // faster than the program, so a tick also waits, up to a real tick's
    // time, until the logger has said all it had to and the program has
    // read it: a simulator that is late on a busy machine is not a silent
    // logger, while the time-outs of one that is silent stay exact.
    void paceTick(int ms = 10)
    {
        pump(ms);
        waitUntil([this] { return sim->quiet() && rt::GetInQLen(portNo) <= 0; }, 100);
        tick();
    }
    // Lets the exchange run with a tick every `ms` milliseconds (10 unless
    // the line's real pace matters) until it is over.
    void runExchange(int maxTicks = 3000, int ms = 10)
    {
        for (int n = 0; n < maxTicks && exchangeRunning(); ++n)
            paceTick(ms);
    }
    static bool exchangeRunning() { return wState != kStateIdle && wState != kStateSettingsOpen; }
    std::string status() const { return statusWithoutClock(); }
    void autoConnect() { AutoConnectCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_AUTOCONNECT, nullptr, hMainPanel); }
    void download() { cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, rt::EVENT_COMMIT, nullptr, 0, 0); }
    void quit() { QuitDownloadCallBack(hProgressPanel, PROGRESS_QUIT, rt::EVENT_COMMIT, nullptr, 0, 0); }
    bool loggerGot(const std::string& command) const
    {
        const auto got = sim->commands();
        return std::find(got.begin(), got.end(), command) != got.end();
    }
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

// The bar of the progress popup climbs, at the logger's own pace, to the
// count the logger announced.
TEST_F(EndToEndTest, TheProgressBarRisesToTheLoggersCount)
{
    loggersim::Options opt;
    opt.points = 200; // about 3 s at 9600 baud
    startLogger(opt);
    autoConnect();
    runExchange();
    ASSERT_EQ(status(), "Datalogger Connected.");

    auto* bar = qobject_cast<QProgressBar*>(rt::ctrlWidget(hProgressPanel, PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    download();
    std::vector<int> seen;
    for (int n = 0; n < 3000 && exchangeRunning(); ++n) {
        paceTick();
        if (bar->isVisible())
            seen.push_back(bar->value());
    }
    ASSERT_EQ(status(), "Download OK!");
    EXPECT_EQ(bar->maximum(), 200);
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Points: 200\n");
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_TIMELEFT), "Time left: 0 s");
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    const auto between = std::count_if(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 200; });
    EXPECT_GE(between, 3); // seen on its way, not only at the end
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
         "Datalogger Connected.", "Download failed! The logger's line was closed.", 20},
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
        if (c.result) {
            EXPECT_EQ(status(), c.connect);
        } else {
            // The search names the port it asked, the logger's.
            EXPECT_EQ(status(), std::string(c.connect) + " No answer on COM3 (" + rt::portDevice(3) +
                                    "); check that the logger is switched on and its cable is plugged in.");
        }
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
        runExchange(3000, 1); // nobody answers: only the time-out runs
        EXPECT_EQ(status(), "Cannot connect Datalogger!");
        prompts.seen.clear();
    }
}

// A logger that sends damaged record lines from its 10th point on: the
// window keeps turning, the points before the damage are kept as sent and
// nothing after it, the download is not reported good, and the port is still
// shown open afterwards, a hang-up included.
TEST_F(EndToEndTest, DamagedRecordLinesAreNeverKept)
{
    using loggersim::Damage;
    const char* const damaged = "Download failed! The logger sent a damaged line.";
    struct Case {
        const char* name;
        Damage damage;
        const char* result;
    } cases[] = {
        {"lines ended by LF only", Damage::LfOnly, damaged},
        {"NUL bytes", Damage::Nul, damaged},
        {"fields beyond 32 bits", Damage::HugeFields, damaged},
        {"negative fields", Damage::NegativeFields, damaged},
        {"a 100 kB line", Damage::LongLine, damaged},
        {"a hang-up in the middle of a line", Damage::HangUpMidLine, "Download failed! The logger's line was closed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        loggerDownloaded = 0;
        clearFile_InfoData(0);
        loggersim::Options opt;
        opt.paced = false;
        opt.points = 200;
        opt.damage = c.damage;
        opt.damageAt = 10;
        startLogger(opt);
        EventLoopGapProbe probe;
        autoConnect();
        runExchange();
        ASSERT_EQ(status(), "Datalogger Connected.");
        download();
        runExchange();
        EXPECT_EQ(status(), c.result);
        ASSERT_LE(loggedLength[0], 10);
        EXPECT_GE(loggedLength[0], 9);
        const auto& rec = sim->recording();
        for (int i = 0; i < loggedLength[0]; ++i) {
            const auto p = static_cast<size_t>(i);
            EXPECT_NEAR(vTemPtr[0][i], loggersim::programValue(rec[p], 0), 1e-9) << i;
            EXPECT_NEAR(vTem2Ptr[0][i], loggersim::programValue(rec[p], 1), 1e-9) << i;
            EXPECT_NEAR(vRhPtr[0][i], loggersim::programValue(rec[p], 2), 1e-9) << i;
        }
        tick(5);
        // A line that hung up is no open port any more.
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS),
                  c.damage == Damage::HangUpMidLine ? "COM3: line closed" : "COM3 opened.");
        EXPECT_LT(probe.longestGapMs(), 250);
        mapPortsNowhere();
        sim->stop();
        prompts.seen.clear();
    }
}

// Random bytes at the real line rate after every line, bursts longer than
// the program's line buffer among them: the window keeps turning through the
// connect and the download, and Quit stops the logger.
TEST_F(EndToEndTest, ANoisyLineNeverHoldsUpTheWindowAndQuitStopsTheLogger)
{
    loggersim::Options opt;
    opt.noise = 1100;
    startLogger(opt);
    EventLoopGapProbe probe;
    autoConnect();
    runExchange(200, 100);
    ASSERT_EQ(status(), "Datalogger Connected.");
    download();
    for (int n = 0; n < 100 && loggedLength[0] < 3; ++n) {
        pump(100);
        tick();
    }
    ASSERT_GE(loggedLength[0], 3);
    ASSERT_EQ(wState, kStateDownload);
    quit();
    // Q goes out with the next record line, which the noise delays by up
    // to a burst's line time.
    for (int n = 0; n < 30 && !loggerGot("Q"); ++n) {
        pump(100);
        tick();
    }
    EXPECT_TRUE(loggerGot("Q"));
    runExchange(200, 100);
    EXPECT_FALSE(exchangeRunning());
    EXPECT_LT(probe.longestGapMs(), 250);
    EXPECT_LT(sim->pointsSent(), 100);
}

// The read notifier fires now and then with nothing to read, all through a
// download: the port stays open and every point arrives.
TEST_F(EndToEndTest, ReadNotificationsWithNothingToReadNeverEndADownload)
{
    loggersim::Options opt;
    opt.points = 400;
    opt.baud = 38400; // paced, so that the line is often quiet between lines
    startLogger(opt);
    autoConnect();
    runExchange();
    ASSERT_EQ(status(), "Datalogger Connected.");
    const rt::ComCounters before = rt::comCounters(3);
    download();
    // A notification can only find nothing when nothing waits in the device;
    // how often that is the case on a tick depends on the machine.
    long provoked = 0;
    for (int n = 0; n < 3000 && exchangeRunning(); ++n) {
        if (rt::provokeEmptyReadNotification(3))
            ++provoked;
        paceTick();
    }
    EXPECT_EQ(status(), "Download OK!");
    EXPECT_EQ(loggedLength[0], 400);
    // Most provoked notifications end as an error the run-time clears (a
    // byte may come in just in time and make one an ordinary read).
    EXPECT_GT(provoked, 0);
    EXPECT_GT(rt::comCounters(3).transientErrors - before.transientErrors, 0);
    EXPECT_EQ(rt::comCounters(3).hangUps, before.hangUps);
    EXPECT_EQ(rt::GetComStat(3), 0);
}

// A logger an hour behind is told at every connect, with the point of its
// clock that the user can act on; one on time, or one whose memory is full
// (its clock then unknown), is not.
TEST_F(EndToEndTest, ALoggerAnHourBehindIsToldAtEveryConnect)
{
    rt::setFakeNow(localTime(2026, 7, 15, 10, 0, 0));
    loggersim::Options opt;
    opt.paced = false;
    struct Case {
        int points;
        long long offset;
        ClockOffsetState state;
    } quiet[] = {{100, -110, ClockOffsetState::Known},
                 {100, 0, ClockOffsetState::Known},
                 {kMaxPoints, -3600, ClockOffsetState::MemoryFull}};
    for (const Case& c : quiet) {
        if (sim) {
            mapPortsNowhere();
            sim->stop();
        }
        opt.points = c.points;
        opt.startTime = loggersim::startForClockOffset(opt.points, opt.sampleRate, c.offset, pcClockNow());
        startLogger(opt);
        autoConnect();
        runExchange();
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Datalogger Connected.") << c.points;
        EXPECT_EQ(lastExchange.clock.state, c.state) << c.points;
    }
    const std::string behind = "The logger's clock is 59 min behind this PC. Sync time sets it.";
    opt.points = 100;
    opt.startTime = loggersim::startForClockOffset(opt.points, opt.sampleRate, -3600, pcClockNow());
    mapPortsNowhere();
    sim->stop();
    startLogger(opt);
    autoConnect();
    runExchange();
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Datalogger Connected. " + behind);
    EXPECT_EQ(lastExchange.clock.state, ClockOffsetState::Known);
    EXPECT_EQ(lastExchange.clock.seconds, -3600);
    EXPECT_EQ(lastExchange.clock.within, 60);
    dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0);
    runExchange();
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Datalogger Connected. " + behind);
    download();
    runExchange();
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Download OK! " + behind);
    EXPECT_EQ(loggedLength[0], 100);
    rt::setFakeNow(std::nullopt);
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
