// The logger simulator as a program: serves a pseudo-terminal as the logger
// would, so that TALVERION can be tried and shown without the device.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "loggersim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void usage()
{
    std::puts("usage: loggersim [options]\n"
              "  --link PATH        place a symbolic link to the device at PATH\n"
              "  --points N         stored points (default 5333, at most 5333 fit the program)\n"
              "  --rate S           sample interval in seconds (default 60)\n"
              "  --unit C|F         temperature unit (default C)\n"
              "  --start VALUE      clock value of the first point (seconds since 2000-01-01)\n"
              "  --clock-offset S   instead of --start: the logger's clock S seconds off the\n"
              "                     PC's (negative: behind), its last point taken just now\n"
              "  --id ID            logger ID (default TV-316)\n"
              "  --seed N           seed of the recording\n"
              "  --fast             as fast as the line takes it (default: 9600 baud)\n"
              "faults:\n"
              "  --echo             echo each command\n"
              "  --silent           answer nothing\n"
              "  --no-m             never answer M\n"
              "  --garbage          noise lines between answers and records\n"
              "  --odd-count        record count not a multiple of 3\n"
              "  --stall-after N    stop sending records after N points\n"
              "  --extra N          send N points more than the record count\n"
              "  --hang-up-after N  close the line after N points\n"
              "  --noise N          after every line a burst of up to N random bytes\n"
              "damaged record lines, from point --damage-at N (default 10) on:\n"
              "  --lf-only          lines ended by LF only\n"
              "  --nul              a NUL byte in each line\n"
              "  --huge             fields beyond 32 bits\n"
              "  --negative         fields far below any reading\n"
              "  --long-line        once, a 100 kB line with no carriage return\n"
              "  --hang-up-mid-line once, half a line and then a hang-up");
}

} // namespace

int main(int argc, char** argv)
{
    loggersim::Options opt;
    std::string link;
    bool clockOffset = false;
    long long clockOffsetSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "loggersim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--link")
            link = next();
        else if (a == "--points")
            opt.points = std::atoi(next());
        else if (a == "--rate")
            opt.sampleRate = std::atoi(next());
        else if (a == "--unit")
            opt.unit = next()[0];
        else if (a == "--start")
            opt.startTime = static_cast<uint32_t>(std::strtoul(next(), nullptr, 0));
        else if (a == "--clock-offset") {
            clockOffset = true;
            clockOffsetSeconds = std::strtoll(next(), nullptr, 10);
        } else if (a == "--id")
            opt.id = next();
        else if (a == "--seed")
            opt.seed = static_cast<unsigned>(std::atoi(next()));
        else if (a == "--fast")
            opt.paced = false;
        else if (a == "--echo")
            opt.echo = true;
        else if (a == "--silent")
            opt.silent = true;
        else if (a == "--no-m")
            opt.noM = true;
        else if (a == "--garbage")
            opt.garbage = true;
        else if (a == "--odd-count")
            opt.oddCount = true;
        else if (a == "--stall-after")
            opt.stallAfter = std::atoi(next());
        else if (a == "--extra")
            opt.extraPoints = std::atoi(next());
        else if (a == "--hang-up-after")
            opt.hangUpAfter = std::atoi(next());
        else if (a == "--noise")
            opt.noise = std::atoi(next());
        else if (a == "--damage-at")
            opt.damageAt = std::atoi(next());
        else if (a == "--lf-only")
            opt.damage = loggersim::Damage::LfOnly;
        else if (a == "--nul")
            opt.damage = loggersim::Damage::Nul;
        else if (a == "--huge")
            opt.damage = loggersim::Damage::HugeFields;
        else if (a == "--negative")
            opt.damage = loggersim::Damage::NegativeFields;
        else if (a == "--long-line")
            opt.damage = loggersim::Damage::LongLine;
        else if (a == "--hang-up-mid-line")
            opt.damage = loggersim::Damage::HangUpMidLine;
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "loggersim: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (opt.points < 0 || opt.sampleRate <= 0) {
        std::fprintf(stderr, "loggersim: points must be 0 or more and the rate above 0\n");
        return 2;
    }
    // The points were taken up to now: the start follows from the rate.
    if (clockOffset)
        opt.startTime =
            loggersim::startForClockOffset(opt.points, opt.sampleRate, clockOffsetSeconds, loggersim::localClockNow());
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    loggersim::Simulator sim(opt);
    if (!sim.start(link)) {
        std::fprintf(stderr, "loggersim: cannot open a pseudo-terminal%s%s\n", link.empty() ? "" : " or link ",
                     link.c_str());
        return 1;
    }
    std::printf("%s\n", sim.devicePath().c_str());
    std::fflush(stdout);
    while (!g_stop && !sim.hungUp())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.stop();
    return 0;
}
