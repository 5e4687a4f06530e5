#include "loggersim.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <termios.h>
#include <unistd.h>

namespace loggersim {

// ---------------------------------------------------------------- recording

std::vector<Point> makeRecording(int points, int sampleRate, uint32_t startTime, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_int_distribution<int> faultDraw(0, 799);
    std::vector<Point> out;
    out.reserve(points > 0 ? points : 0);
    double co2 = 430.0;
    const double pi = 3.14159265358979;
    for (int i = 0; i < points; ++i) {
        const uint64_t t = static_cast<uint64_t>(startTime) + static_cast<uint64_t>(i) * sampleRate;
        const double hour = static_cast<double>(t % 86400) / 3600.0;
        const int weekday = static_cast<int>((t / 86400 + 6) % 7); // 2000-01-01 was a Saturday
        const bool occupied = weekday >= 1 && weekday <= 5 && hour >= 8.0 && hour < 18.0;
        // CO2 climbs towards a crowded-room level while people are in and
        // airs out towards the outdoor level otherwise.
        const double target = occupied ? 1150.0 : 420.0;
        const double rate = (occupied ? 0.03 : 0.012) * sampleRate / 60.0;
        co2 += (target - co2) * (rate > 1.0 ? 1.0 : rate);
        Point p;
        const double temp =
            215.0 + 30.0 * std::sin(2 * pi * (hour - 9.0) / 24.0) + (occupied ? 8.0 : 0.0) + 0.6 * noise(rng);
        p.value[0] = static_cast<int>(std::lround(temp));
        p.value[1] = static_cast<int>(std::lround(co2 + 6.0 * noise(rng)));
        double rh = 480.0 - (temp - 215.0) * 1.6 + (occupied ? 25.0 : 0.0) + 1.2 * noise(rng);
        rh = rh < 0 ? 0 : (rh > 1000 ? 1000 : rh);
        p.value[2] = static_cast<int>(std::lround(rh));
        // Now and then a sensor cannot take its reading: CO2 while it warms
        // up again (E3), temperature (E5) or humidity (E7) on a bad contact.
        const int draw = faultDraw(rng);
        if (draw == 0 || i == points / 3)
            p.error[1] = 3;
        else if (draw == 1)
            p.error[0] = 5;
        else if (draw == 2)
            p.error[2] = 7;
        out.push_back(p);
    }
    return out;
}

std::string recordLine(const Point& p)
{
    std::string line = "d";
    for (int ch = 0; ch < 3; ++ch) {
        char field[24];
        if (p.error[ch])
            std::snprintf(field, sizeof field, " E%d", p.error[ch]);
        else
            std::snprintf(field, sizeof field, " %d", p.value[ch]);
        line += field;
    }
    return line;
}

uint32_t startForClockOffset(int points, int sampleRate, long long offsetSeconds, long long pcClock)
{
    const long long last = pcClock + offsetSeconds;
    return static_cast<uint32_t>(last - static_cast<long long>(std::max(points - 1, 0)) * sampleRate);
}

long long localClockNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds from 1970 of the local wall clock, less those up to 2000.
    return static_cast<long long>(now) + local.tm_gmtoff - 946684800LL;
}

std::string sentRecord(const Options& options, const Point& p, int index)
{
    const std::string line = recordLine(p);
    if (options.damage == Damage::None || index < options.damageAt)
        return line + "\r";
    switch (options.damage) {
    case Damage::LfOnly: return line + "\n";
    case Damage::Nul: return line.substr(0, 3) + '\0' + line.substr(3) + "\r";
    case Damage::HugeFields: return "d 9999999999 E999999999 4294967296\r";
    case Damage::NegativeFields: return "d -200000000 -450 -551\r";
    case Damage::LongLine:
        if (index > options.damageAt)
            return line + "\r";
        {
            std::string digits(100000, '0');
            for (size_t i = 0; i < digits.size(); ++i)
                digits[i] = static_cast<char>('1' + i % 9);
            return "d " + digits + "\r";
        }
    case Damage::HangUpMidLine: return line.substr(0, line.size() / 2);
    case Damage::None: break;
    }
    return line + "\r";
}

double programValue(const Point& p, int channel)
{
    if (p.error[channel])
        return 10000.0 + p.error[channel] + 0.00001;
    return channel == 1 ? p.value[1] + 0.00001 : p.value[channel] / 10.0 + 0.00001;
}

// ---------------------------------------------------------------- pty

Pty::~Pty() { close(); }

bool Pty::open()
{
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return false;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        close();
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) {
        close();
        return false;
    }
    path_ = name;
    // Holding the device side open keeps the controller side readable while
    // the program closes and reopens its port.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ >= 0) {
        termios tio{};
        if (tcgetattr(slave_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(slave_, TCSANOW, &tio);
        }
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void Pty::close()
{
    if (!link_.empty()) {
        ::unlink(link_.c_str());
        link_.clear();
    }
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

bool Pty::linkTo(const std::string& linkPath)
{
    if (master_ < 0)
        return false;
    ::unlink(linkPath.c_str());
    if (::symlink(path_.c_str(), linkPath.c_str()) != 0)
        return false;
    link_ = linkPath;
    return true;
}

std::string Pty::readAvailable(int waitMs)
{
    std::string got;
    if (master_ < 0)
        return got;
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, waitMs) <= 0)
        return got;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

void Pty::write(const std::string& bytes)
{
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            break;
        }
    }
}

// ---------------------------------------------------------------- simulator

namespace {

using Clock = std::chrono::steady_clock;

struct Line {
    std::string text;
    bool record = false;
    bool noise = false;
    bool hangUp = false; // the line goes dead once this is on the wire
};

const char* const kGarbage[] = {"## 17 zz", "\x01\x02\x7f", "OK", "mm 1 2 3", "ERR?"};

} // namespace

Simulator::Simulator(Options options)
        : opt_(std::move(options)), id_(opt_.id), sampleRate_(opt_.sampleRate), noiseRng_(opt_.seed)
{
    recording_ = makeRecording(opt_.points + opt_.extraPoints, opt_.sampleRate, opt_.startTime, opt_.seed);
}

Simulator::~Simulator() { stop(); }

int Simulator::recordCount() const { return opt_.oddCount ? opt_.points * 3 - 2 : opt_.points * 3; }

std::string Simulator::id() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
}

int Simulator::sampleRate() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sampleRate_;
}

int64_t Simulator::clock() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clock_;
}

std::vector<std::string> Simulator::commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

bool Simulator::quiet() const
{
    if (hungUp_ || !thread_.joinable() || !pty_.isOpen())
        return true; // a logger that is gone says nothing more
    if (!quiet_)
        return false;
    pollfd pfd{pty_.master(), POLLIN, 0};
    return ::poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN);
}

bool Simulator::start(const std::string& linkPath)
{
    if (!pty_.open())
        return false;
    if (!linkPath.empty() && !pty_.linkTo(linkPath))
        return false;
    stop_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void Simulator::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    pty_.close();
}

std::string Simulator::paramLine() const
{
    char line[64];
    std::snprintf(line, sizeof line, "m %d %d %c %X %X", recordCount(), sampleRate_, opt_.unit, opt_.startTime >> 16,
                  opt_.startTime & 0xFFFF);
    return line;
}

std::string Simulator::noiseBurst()
{
    std::uniform_int_distribution<int> length(1, opt_.noise);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string burst(static_cast<size_t>(length(noiseRng_)), '\0');
    for (char& c : burst) {
        do
            c = static_cast<char>(byte(noiseRng_));
        while (c == '\r');
    }
    // A byte above 127 first: no burst can read as an answer of the logger.
    burst[0] = static_cast<char>(0x80 | byte(noiseRng_));
    return burst + "\r";
}

void Simulator::serve()
{
    std::deque<Line> out;
    std::string in;
    const double secondsPerByte = 10.0 / (opt_.baud > 0 ? opt_.baud : 9600);
    Clock::time_point lineFree = Clock::now(); // the line is busy until then
    size_t headSent = 0;                       // bytes of the head line already written
    bool headTimed = false;
    Clock::time_point headBegin{};
    Clock::time_point headDue{};
    // Bytes of the head line that are due on the wire by `t`: a line of the
    // logger arrives whole once its last byte has; noise trickles in byte by
    // byte, as it does on a real line.
    auto dueBytes = [&](Clock::time_point t) -> size_t {
        const Line& head = out.front();
        if (!opt_.paced || t >= headDue)
            return head.text.size();
        if (!head.noise || t <= headBegin)
            return 0;
        const double onWire = std::chrono::duration<double>(t - headBegin).count() / secondsPerByte;
        return std::min(head.text.size(), static_cast<size_t>(onWire));
    };

    auto queueLine = [&](const std::string& text, bool record) {
        if (opt_.garbage && (!record || ++garbageTick_ % 50 == 0))
            out.push_back({std::string(kGarbage[garbageTick_++ % 5]) + "\r", false});
        out.push_back({text + "\r", record});
        if (opt_.noise > 0)
            out.push_back({noiseBurst(), false, true});
    };

    while (!stop_) {
        // The logger keeps a couple of record lines ready while downloading.
        while (downloading_ && out.size() < 2) {
            const int total = opt_.points + opt_.extraPoints;
            if (nextPoint_ >= total || (opt_.stallAfter >= 0 && nextPoint_ >= opt_.stallAfter)) {
                downloading_ = nextPoint_ < total; // a stall keeps it "sending" nothing
                break;
            }
            const Point& p = recording_[static_cast<size_t>(nextPoint_)];
            if (opt_.damage == Damage::None || nextPoint_ < opt_.damageAt) {
                queueLine(recordLine(p), true);
            } else {
                const bool cut = opt_.damage == Damage::HangUpMidLine;
                out.push_back({sentRecord(opt_, p, nextPoint_), !cut, false, cut});
                if (cut)
                    downloading_ = false;
            }
            ++nextPoint_;
        }

        const Clock::time_point now = Clock::now();
        if (!out.empty() && opt_.paced && !headTimed) {
            // A line is on the wire for 10 bits a byte; it has arrived once
            // its last byte has.
            // Back to back with the previous line unless the line was idle:
            // a late wake-up must not slow the line down.
            const Clock::time_point begin = now - lineFree > std::chrono::milliseconds(20) ? now : lineFree;
            headBegin = begin;
            headDue = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                  static_cast<double>(out.front().text.size()) * secondsPerByte));
            headTimed = true;
        }
        const bool wantWrite = !out.empty() && dueBytes(now) > headSent;
        int waitMs = 50;
        if (!out.empty() && !wantWrite)
            waitMs = out.front().noise
                         ? 2
                         : static_cast<int>(
                               std::chrono::duration_cast<std::chrono::microseconds>(headDue - now).count() / 1000) +
                               1;
        pollfd pfd{pty_.master(), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
        if (::poll(&pfd, 1, waitMs) < 0 && errno != EINTR)
            break;

        if (pfd.revents & POLLIN) {
            char buf[512];
            const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\r') {
                    const std::string line = in;
                    in.clear();
                    if (!line.empty()) {
                        {
                            std::lock_guard<std::mutex> lock(mutex_);
                            commands_.push_back(line);
                        }
                        if (!opt_.silent) {
                            if (opt_.echo)
                                out.push_back({line + "\r", false});
                            const char c = line[0];
                            std::lock_guard<std::mutex> lock(mutex_);
                            if (c == 'I') {
                                queueLine("i " + id_ + " " + opt_.deviceName, false);
                            } else if (c == 'M') {
                                if (!opt_.noM)
                                    queueLine(paramLine(), false);
                            } else if (c == 'D') {
                                queueLine(paramLine(), false);
                                downloading_ = true;
                                nextPoint_ = 0;
                            } else if (c == 'Q') {
                                // Stops at once: records not yet on the wire are dropped.
                                downloading_ = false;
                                while (!out.empty() && (out.back().record || out.back().noise) &&
                                       (out.size() > 1 || headSent == 0))
                                    out.pop_back();
                                queueLine(">", false);
                            } else if (c == 'J') {
                                char id[64] = {};
                                if (std::sscanf(line.c_str() + 1, "%63s", id) == 1)
                                    id_ = id;
                                queueLine("i " + id_ + " " + opt_.deviceName, false);
                            } else if (c == 'C') {
                                clock_ = std::strtoll(line.c_str() + 1, nullptr, 10);
                                queueLine(">", false);
                            } else if (c == 'S') {
                                const int rate = std::atoi(line.c_str() + 1);
                                if (rate > 0)
                                    sampleRate_ = rate;
                                queueLine(paramLine(), false);
                            }
                        }
                    }
                } else if (buf[i] != '\n') {
                    in += buf[i];
                }
            }
        }

        quiet_ = out.empty() && !(downloading_ && !(opt_.stallAfter >= 0 && nextPoint_ >= opt_.stallAfter));
        const size_t due = out.empty() ? 0 : dueBytes(Clock::now());
        if (due > headSent) {
            Line& head = out.front();
            const ssize_t n = ::write(pty_.master(), head.text.data() + headSent, due - headSent);
            if (n > 0) {
                headSent += static_cast<size_t>(n);
                bytesSent_ += static_cast<uint64_t>(n);
            }
            if (headSent == head.text.size()) {
                const bool record = head.record;
                if (head.hangUp) {
                    // Half a line, then the cable is pulled; the program gets
                    // a moment to take what came first.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    hungUp_ = true;
                    pty_.close();
                    return;
                }
                out.pop_front();
                headSent = 0;
                headTimed = false;
                if (opt_.paced)
                    lineFree = headDue;
                if (record) {
                    const int sent = ++pointsSent_;
                    if (opt_.hangUpAfter >= 0 && sent >= opt_.hangUpAfter) {
                        // The cable is pulled a moment after the last point:
                        // a pseudo-terminal that hangs up discards what the
                        // program has not read yet, as a pulled cable would.
                        std::this_thread::sleep_for(std::chrono::milliseconds(500));
                        hungUp_ = true;
                        pty_.close();
                        return;
                    }
                }
            }
        }
    }
}

} // namespace loggersim
