// Download figures against the physical limit of the line: a paced download
// from the logger simulator at 9600 baud (time from D to "Download OK!"
// against the line time of the bytes sent, CPU and memory of the program's
// thread meanwhile), and the same download unpaced (ingest rate against the
// line rate); and a paced download whose line hangs up after 200 points: the
// time from the hang-up to the end of the download with its cause. During
// each download a 10 ms timer ticks: the longest gap between its ticks is the
// longest the event loop was held (a window would not repaint or take a
// click meanwhile).
// Usage: bench_download [points [paced|unpaced|hangup]]   (default 5333)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/shell.h"
#include "exchange/operations.h"
#include "exchange/result.h"
#include "exchange/state_machine.h"
#include "frame/flags.h"
#include "frame/ids.h"
#include "link/serial_port.h"
#include "loggersim.h"
#include "records/store.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"

namespace {

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rssKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void runUntilIdle()
{
    while (wState != kStateIdle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Result {
    double seconds = 0;
    uint64_t bytes = 0;
    double cpu = 0;
    long rssStart = 0, rssPeak = 0, rssEnd = 0;
    int points = 0;
    double longestGapMs = 0, p99GapMs = 0; // between ticks of a 10 ms timer
    std::string status;
};

Result download(int points, bool paced)
{
    loggersim::Options opt;
    opt.points = points;
    opt.paced = paced;
    loggersim::Simulator sim(opt);
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        std::exit(1);
    }
    for (int port = 1; port <= 16; ++port)
        rt::setPortDevice(port, port == 3 ? sim.devicePath() : "/nonexistent/bench-COM" + std::to_string(port));
    portNo = 3;
    loggerDownloaded = 0;
    AutoConnectCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_AUTOCONNECT, nullptr, hMainPanel);
    runUntilIdle();

    Result r;
    uint64_t bytesBefore = sim.bytesSent();
    double cpu0 = threadCpuSeconds();
    r.rssStart = r.rssPeak = rssKiB();
    QElapsedTimer clock;
    clock.start();
    cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, 1, nullptr, 0, 0);
    {
        // The clock starts when D goes out; the connect before it is not
        // part of the download.
        while (wState != kStateDownload && wState != kStateIdle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bytesBefore = sim.bytesSent();
        cpu0 = threadCpuSeconds();
        clock.restart();
    }
    std::vector<double> gaps;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    ticker.start(10);
    while (wState != kStateIdle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const long rss = rssKiB();
        if (rss > r.rssPeak)
            r.rssPeak = rss;
    }
    ticker.stop();
    r.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        r.longestGapMs = gaps.back();
        r.p99GapMs = gaps[gaps.size() * 99 / 100];
    }
    r.cpu = threadCpuSeconds() - cpu0;
    r.rssEnd = rssKiB();
    r.bytes = sim.bytesSent() - bytesBefore;
    r.points = loggedLength[0];
    r.status = rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS);
    sim.stop();
    return r;
}

// The logger's line hangs up after `after` points of a paced download: how
// long until the download has ended, and how.
void hangUp(int after)
{
    loggersim::Options opt;
    opt.points = after * 2;
    opt.paced = true;
    opt.hangUpAfter = after;
    loggersim::Simulator sim(opt);
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        std::exit(1);
    }
    rt::setPortDevice(3, sim.devicePath());
    portNo = 3;
    loggerDownloaded = 0;
    cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, 1, nullptr, 0, 0);
    while (!sim.hungUp() && wState != kStateIdle)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer clock;
    clock.start();
    while (wState != kStateIdle)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("hang-up after %d points: download ended %.0f ms after the line closed (the end waits for the next "
                "100 ms tick); %d points kept; \"%s\"\n",
                after, ms, loggedLength[0], downloadEndReport(lastExchange).c_str());
    sim.stop();
}

} // namespace

int main(int argc, char** argv)
{
    const int points = argc > 1 ? std::atoi(argv[1]) : 5333;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    rt::InitRunTime(argc, argv);
    rt::setResponder([](const rt::Prompt&, std::string*) { return 1; });
    if (loadPanels() < 0) {
        std::fprintf(stderr, "cannot load the panels\n");
        return 1;
    }
    startUp_Init();

    if (argc > 2 && std::string(argv[2]) == "hangup") {
        for (int i = 0; i < 5; ++i)
            hangUp(points);
        return 0;
    }
    const bool pacedOnly = argc > 2 && std::string(argv[2]) == "paced";
    const Result fast = pacedOnly ? Result{} : download(points, false);
    const double lineTimeFast = static_cast<double>(fast.bytes) * 10.0 / 9600.0;
    std::printf("unpaced: %d points, %s, %llu bytes, D to end %.3f s (the end waits for the next 100 ms tick); line "
                "time %.1f s; ingest %.0f x the line rate\n",
                fast.points, fast.status.c_str(), static_cast<unsigned long long>(fast.bytes), fast.seconds,
                lineTimeFast, lineTimeFast / fast.seconds);

    if (!pacedOnly)
        std::printf("unpaced: event loop held at most %.1f ms (longest gap between ticks of a 10 ms timer; 99th "
                    "percentile %.1f ms)\n",
                    fast.longestGapMs, fast.p99GapMs);

    if (argc > 2 && std::string(argv[2]) == "unpaced")
        return 0;
    const Result paced = download(points, true);
    const double lineTime = static_cast<double>(paced.bytes) * 10.0 / 9600.0;
    std::printf("paced 9600 baud: %d points, %s, %llu bytes; D to end %.2f s; line time %.2f s; ratio %.4f\n",
                paced.points, paced.status.c_str(), static_cast<unsigned long long>(paced.bytes), paced.seconds,
                lineTime, paced.seconds / lineTime);
    std::printf(
        "paced: program thread CPU %.2f s = %.2f %% of one core; RSS start %ld KiB, peak %ld KiB, end %ld KiB\n",
        paced.cpu, 100.0 * paced.cpu / paced.seconds, paced.rssStart, paced.rssPeak, paced.rssEnd);
    std::printf("paced: event loop held at most %.1f ms (99th percentile %.1f ms)\n", paced.longestGapMs,
                paced.p99GapMs);
    return 0;
}
