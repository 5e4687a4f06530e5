// A download from the command line against the physical limit of the line:
// the TALVERION program next to this benchmark, run with --download and no
// display, takes a full logger from the simulator paced at 9600 baud. Prints
// the time of the whole run (start of the process to its exit, the record
// file written) and of the download alone (D received by the logger to the
// exit) against the line time of the bytes the logger sent meanwhile
// (bytes x 10 bits / 9600). Usage: bench_headless [points]   (default 5333)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "loggersim.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double lineSeconds(uint64_t bytes) { return static_cast<double>(bytes) * 10.0 / 9600.0; }

bool loggerGotD(const loggersim::Simulator& sim)
{
    for (const std::string& c : sim.commands())
        if (c == "D")
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const int points = argc > 1 ? std::atoi(argv[1]) : 5333;
    const fs::path buildDir = fs::canonical("/proc/self/exe").parent_path();
    const std::string program = (buildDir / "TALVERION").string();
    const fs::path work = fs::temp_directory_path() / ("bench_headless-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string link = (work / "logger").string();
    const std::string out = (work / "logger.txt").string();

    loggersim::Options opt;
    opt.points = points;
    opt.paced = true;
    loggersim::Simulator sim(opt);
    if (!sim.start(link)) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<std::string> args = {program, "--download", out, "--device", link};
    std::vector<char*> av;
    for (std::string& a : args)
        av.push_back(a.data());
    av.push_back(nullptr);
    // The program's progress goes to a file, not into the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (work / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, av.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    Clock::time_point atD{};
    uint64_t bytesAtD = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (atD == Clock::time_point{} && loggerGotD(sim)) {
            atD = Clock::now();
            bytesAtD = sim.bytesSent();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point end = Clock::now();
    const uint64_t bytes = sim.bytesSent();
    sim.stop();
    posix_spawn_file_actions_destroy(&actions);

    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::printf("headless download of %d points at 9600 baud: exit code %d, file %s\n", points, code,
                fs::exists(out) ? "written" : "missing");
    const double whole = seconds(end - start);
    std::printf("whole run:     %8.2f s  %7llu bytes  line time %8.2f s  ratio %.4f\n", whole,
                static_cast<unsigned long long>(bytes), lineSeconds(bytes), whole / lineSeconds(bytes));
    if (atD != Clock::time_point{}) {
        const double download = seconds(end - atD);
        const uint64_t records = bytes - bytesAtD;
        std::printf("from D to exit: %7.2f s  %7llu bytes  line time %8.2f s  ratio %.4f\n", download,
                    static_cast<unsigned long long>(records), lineSeconds(records), download / lineSeconds(records));
    }
    fs::remove_all(work);
    return code == 0 ? 0 : 1;
}
