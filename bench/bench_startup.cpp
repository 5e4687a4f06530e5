// Start-up benchmark: wall time from process start until the main window is
// on screen and the event loop is idle, and the peak resident memory, for
// TALVERION and for a minimal Qt Widgets program showing one empty window of
// the same size. Runs both 21 times each, taking turns, under a private Xvfb
// display and prints the medians. A third program in the same turns shows
// TALVERION's main window alone (bench/peer/main_panel_window), which splits
// TALVERION's time into what its window costs and what its own start-up
// (settings, record sets, the automatic connect) adds.
//
// Usage: bench_startup [BUILD_DIR [RUNS]]
//
// TALVERION runs from a folder of its own with a settings file that points
// COM3 at a pseudo-terminal held open here (so its automatic connect finds a
// port and starts talking) and every other port at no device. A last series
// of runs times the program until its first command reaches that line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Run {
    double seconds = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

// Starts the program with its standard output on `out` (-1: nowhere) and its
// errors nowhere, asking it to report when idle if `reportIdle`.
pid_t startProgram(const std::string& exe, const char* arg, int out, bool reportIdle)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(out >= 0 ? out : devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        if (reportIdle)
            setenv("TALVERION_REPORT_IDLE", "1", 1);
        execl(exe.c_str(), exe.c_str(), arg, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

Run runUntilIdle(const std::string& exe, const char* arg = nullptr)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    const auto start = Clock::now();
    const pid_t pid = startProgram(exe, arg, out[1], true);
    close(out[1]);
    Run run;
    std::string text;
    char buf[64];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        if (text.find("idle\n") != std::string::npos) {
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            run.ok = true;
            break;
        }
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

// The time until the program's first command reaches the logger's end of
// the line: the automatic connect that start-up runs once the window is
// shown. The program is ended once the command is in, or after five seconds.
double runUntilFirstCommand(const std::string& exe, int master)
{
    char drain[256];
    while (read(master, drain, sizeof drain) > 0) {
    }
    const auto start = Clock::now();
    const pid_t pid = startProgram(exe, nullptr, -1, false);
    double seconds = -1;
    while (std::chrono::duration<double>(Clock::now() - start).count() < 5.0) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        if ((p.revents & POLLIN) && read(master, drain, sizeof drain) > 0) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        // No one has the line open yet: the master reports a hang-up at once,
        // so wait a little instead of spinning beside the program.
        usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return seconds;
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

pid_t startXvfb(std::string* display)
{
    for (int d = 150; d < 200; ++d) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(d)) || fs::exists("/tmp/.X" + std::to_string(d) + "-lock"))
            continue;
        *display = ":" + std::to_string(d);
        const pid_t pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            // A display that stays up between runs, as a desktop's does.
            // Without -noreset Xvfb resets itself whenever its last client
            // leaves, and the next program's start first waits for that
            // reset: a wait TALVERION's start-up thread hides and the minimal
            // window cannot, which made the ratio look about 0.5 smaller
            // than on a running desktop.
            execlp("Xvfb", "Xvfb", display->c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(d)); ++i)
            usleep(50000);
        return pid;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path binDir = argc > 1 ? fs::path(argv[1]) : fs::canonical("/proc/self/exe").parent_path();
    std::string display;
    const pid_t xvfb = startXvfb(&display);
    if (xvfb < 0) {
        std::fprintf(stderr, "no Xvfb display\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");

    // The logger's end of a pseudo-terminal; the program gets the other end as COM3.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const std::string slave = ptsname(master);

    const fs::path dir = fs::temp_directory_path() / ("talverion-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* f : {"TALVERION", "TALVERION.uir", "TLV4150QR.pdf", "main_panel_window"})
        fs::copy_file(binDir / f, dir / f, fs::copy_options::overwrite_existing);
    {
        std::ofstream ini(dir / "local.ini", std::ios::binary);
        ini << "[General]\r\nDate Format = Y-M-D\r\n\r\n[COMPort]\r\nCOMPortNo = 3\r\n";
        for (int p = 1; p <= 16; ++p)
            ini << "COM" << p << " = " << (p == 3 ? slave : "/nonexistent/tty" + std::to_string(p)) << "\r\n";
        ini << "\r\n[DataLoggerSET]\r\nSampleRate = 2\r\n\r\n";
    }

    std::vector<double> tProgram, tPeer, tText, tWindow;
    std::vector<long> rssProgram, rssPeer, rssText, rssWindow;
    // The runs take turns, so that a busy moment of the machine falls on all
    // three alike; the medians of 21 runs vary by a few per cent between
    // rounds where those of 10 varied by ten.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    for (int i = 0; i < runs; ++i) {
        const Run a = runUntilIdle((dir / "TALVERION").string());
        const Run b = runUntilIdle((binDir / "minimal_window").string());
        const Run c = runUntilIdle((binDir / "minimal_window").string(), "--text");
        const Run w = runUntilIdle((dir / "main_panel_window").string());
        if (!a.ok || !b.ok || !c.ok || !w.ok) {
            std::fprintf(stderr, "run %d did not reach idle (program %d, peer %d, window alone %d)\n", i, a.ok, b.ok,
                         w.ok);
            continue;
        }
        tProgram.push_back(a.seconds);
        tPeer.push_back(b.seconds);
        rssProgram.push_back(a.maxRssKiB);
        rssPeer.push_back(b.maxRssKiB);
        tText.push_back(c.seconds);
        rssText.push_back(c.maxRssKiB);
        tWindow.push_back(w.seconds);
        rssWindow.push_back(w.maxRssKiB);
    }
    // The master end reads without waiting, so that a run that sends nothing
    // ends on the time-out rather than hanging.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::vector<double> tCommand;
    for (int i = 0; i < runs; ++i)
        if (const double t = runUntilFirstCommand((dir / "TALVERION").string(), master); t > 0)
            tCommand.push_back(t);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    close(master);
    fs::remove_all(dir);
    if (tProgram.empty())
        return 1;

    const double tp = median(tProgram), tq = median(tPeer);
    const double rp = static_cast<double>(median(rssProgram)) / 1024.0;
    const double rq = static_cast<double>(median(rssPeer)) / 1024.0;
    std::printf("start-up to idle, median of %zu runs under Xvfb\n", tProgram.size());
    std::printf("  TALVERION       %7.1f ms   peak RSS %6.1f MiB\n", tp * 1000, rp);
    std::printf("  minimal window  %7.1f ms   peak RSS %6.1f MiB\n", tq * 1000, rq);
    std::printf("  ratio to the minimal window %.2f, memory above it %.1f MiB (goal <= 15)\n", tp / tq, rp - rq);
    // For context: the same empty window with one line of text, which makes
    // Qt load its font database as every window with text must.
    std::printf("  minimal window with one label %7.1f ms   peak RSS %6.1f MiB\n", median(tText) * 1000,
                static_cast<double>(median(rssText)) / 1024.0);
    // TALVERION's main window with nothing of the program behind it: what
    // the window costs, and what the program's own start-up adds to it.
    const double tw = median(tWindow);
    std::printf("  TALVERION's main window alone %7.1f ms   peak RSS %6.1f MiB   (%.2f times the minimal window)\n",
                tw * 1000, static_cast<double>(median(rssWindow)) / 1024.0, tw / tq);
    // The goal held from now on: the program's own start-up adds little to
    // the window it shows.
    std::printf("  TALVERION %.2f times its main window alone (goal <= 1.15)\n", tp / tw);
    // And the automatic connect of start-up: its first command on the line
    // (I), measured in runs of its own.
    if (!tCommand.empty())
        std::printf("  TALVERION to its first command on the line %7.1f ms (median of %zu runs)\n",
                    median(tCommand) * 1000, tCommand.size());
    else
        std::printf("  TALVERION sent no command within 5 s\n");
    return 0;
}
