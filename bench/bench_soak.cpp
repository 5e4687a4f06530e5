// Soak of the download path on a busy PC: full-capacity downloads (5333
// points) from the logger simulator, most as fast as the line takes them and
// a few at the real 9600-baud pace, while two CPU-bound processes run beside
// the program. Prints downloads completed and failed, points received against
// points sent, and the peak resident memory (VmHWM) after the first and the
// last download. Usage: bench_soak [unpaced [paced]]   (default 200 5)
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

long vmHwmKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// A child that burns one core until it is told to stop.
pid_t startBusyChild()
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the benchmark
        volatile unsigned long x = 0;
        for (;;)
            x = x * 2862933555777941757ul + 3037000493ul;
    }
    return pid;
}

void runUntilIdle()
{
    while (wState != kStateIdle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Outcome {
    bool ok = false;
    int received = 0;
    int sent = 0;
};

Outcome download(bool paced)
{
    loggersim::Options opt;
    opt.paced = paced;
    loggersim::Simulator sim(opt);
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        std::exit(1);
    }
    for (int port = 1; port <= 16; ++port)
        rt::setPortDevice(port, port == 3 ? sim.devicePath() : "/nonexistent/soak-COM" + std::to_string(port));
    portNo = 3;
    cDownloadCallBack(hMainPanel, MAINPANEL_DOWNLOAD, 1, nullptr, 0, 0);
    runUntilIdle();
    Outcome o;
    o.ok = lastExchange.end == ExchangeEnd::Complete;
    o.received = loggedLength[0];
    o.sent = sim.pointsSent();
    rt::CloseCom(3); // the program lets go of the port before the logger does
    sim.stop();
    // The program's event loop deletes closed port objects as it turns; this
    // loop of processEvents calls has to ask for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const int unpaced = argc > 1 ? std::atoi(argv[1]) : 200;
    const int paced = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t busy[2] = {startBusyChild(), startBusyChild()};
    rt::InitRunTime(argc, argv);
    rt::setResponder([](const rt::Prompt&, std::string*) { return 1; });
    if (loadPanels() < 0) {
        std::fprintf(stderr, "cannot load the panels\n");
        return 1;
    }
    startUp_Init();

    int completed = 0, failed = 0;
    long received = 0, sent = 0;
    long hwmFirst = 0;
    for (int i = 0; i < unpaced + paced; ++i) {
        const bool isPaced = i >= unpaced;
        const Outcome o = download(isPaced);
        (o.ok ? completed : failed) += 1;
        received += o.received;
        sent += o.sent;
        if (i == 0)
            hwmFirst = vmHwmKiB();
        if (!o.ok || o.received != o.sent)
            std::printf("download %d (%s): %s, %d of %d points\n", i + 1, isPaced ? "paced" : "unpaced",
                        o.ok ? "OK" : "failed", o.received, o.sent);
        if ((i + 1) % 50 == 0 || isPaced)
            std::printf("... %d downloads, %d failed, VmHWM %ld KiB\n", i + 1, failed, vmHwmKiB());
        std::fflush(stdout);
    }
    for (pid_t pid : busy) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::printf("downloads: %d completed, %d failed (%d unpaced, %d paced at 9600 baud, 2 busy processes beside)\n",
                completed, failed, unpaced, paced);
    std::printf("points: %ld received of %ld sent\n", received, sent);
    std::printf("peak resident memory (VmHWM): %ld KiB after the first download, %ld KiB after the last\n", hwmFirst,
                vmHwmKiB());
    return failed == 0 && received == sent ? 0 : 1;
}
