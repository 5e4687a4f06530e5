#include <cstdlib>
#include <memory>

#include "exchange/operations.h"
#include "exchange/state_word.h"
#include "frame/frame.h"
#include "fuzz_targets.h"
#include "records/store.h"
#include "rt/panel.h"
#include "test_serial_support.h"

namespace {

// Control bytes at the start of a piece press a button or tick the timer
// instead of sending a line, so that the fuzzer chooses when the user steps
// in and when time passes.
constexpr std::uint8_t kPressInfo = 0x01;
constexpr std::uint8_t kPressDownload = 0x02;
constexpr std::uint8_t kPressQuit = 0x03;
constexpr std::uint8_t kTick = 0x04;

// The application, the real panels and a logger's pseudo-terminal on port 3,
// made once for the whole run: boxes are answered by a script, the timer is
// ticked by hand.
struct Bench {
    ScriptedPrompts prompts;
    std::unique_ptr<ScriptedLogger> logger;
    Bench()
    {
        static int argc = 1;
        static char name[] = "talverion_fuzz";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        rt::InitRunTime(argc, argv);
        fuzzCheck(ensurePanelsLoaded(), "panels loaded");
        writeSettingsFile(shippedSettings());
        prompts.install();
        mapPortsNowhere();
        logger = std::make_unique<ScriptedLogger>(3);
        fuzzCheck(logger->attached, "logger pseudo-terminal attached");
    }
    // The program as it starts, connected to the pseudo-terminal.
    void restart()
    {
        rt::RemovePopup(1);
        resetExchange();
        clearFile_InfoData(0);
        startUp_Init();
        prompts.seen.clear();
        logger->sent(0);
    }
};

void press(std::uint8_t button)
{
    if (button == kPressInfo)
        dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0);
    else if (button == kPressDownload)
        cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, rt::EVENT_COMMIT, nullptr, 0, 0);
    else
        QuitDownloadCallBack(hProgressPanel, PROGRESS_QUIT, rt::EVENT_COMMIT, nullptr, 0, 0);
}

} // namespace

// The input is cut as the port's line read cuts it (at a carriage return or
// after 1024 bytes); each piece is a line for the parser or a button press,
// and the timer ticks after every eighth piece, and at a tick byte.
int fuzzExchangeLines(const std::uint8_t* data, std::size_t size)
{
    static Bench bench;
    bench.restart();
    std::size_t at = 0;
    for (int piece = 1; at < size; ++piece) {
        if (data[at] >= kPressInfo && data[at] <= kPressQuit) {
            press(data[at++]);
        } else if (data[at] == kTick) {
            tick();
            ++at;
        } else {
            at = takeWireLine(data, size, at);
            eiPaser();
        }
        if (piece % 8 == 0)
            tick();
        fuzzCheck(loggedLength[0] >= 0 && loggedLength[0] <= kMaxPoints, "points held stay within the set");
    }
    bench.logger->sent(0); // what the program sent is not looked at; keep the pty's buffer empty
    return 0;
}
