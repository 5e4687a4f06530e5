// A stand-in for the CO2 / temperature / humidity logger on a pseudo-terminal.
//
// It answers the logger's seven commands (I, M, D, Q, J, C, S) from a stored
// recording, paced at the real line rate or as fast as the line takes it, and
// can misbehave in the ways real loggers and cables do. The program reaches it
// through an ordinary serial device path, exactly as it reaches the logger.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace loggersim {

// One stored point: temperature in tenths of a degree, CO2 in ppm, humidity in
// tenths of a percent. A non-zero error code replaces a channel's reading: the
// logger then sends E and the code instead of the number.
struct Point {
    int value[3] = {};
    int error[3] = {};
};

// A realistic recording: a daily temperature swing, CO2 rising while people
// are in and decaying at night, humidity moving against the temperature, and
// now and then a reading the sensor could not take.
std::vector<Point> makeRecording(int points, int sampleRate, uint32_t startTime, unsigned seed = 1);

// The wire form of a point: "d 235 450 551" (no carriage return).
std::string recordLine(const Point& p);

// The value the program keeps for a reading of a point (its parser adds
// 0.00001 to every value; an error becomes 10000 plus its code).
double programValue(const Point& p, int channel);

// A pseudo-terminal pair. The simulator keeps the controller side and one
// handle of the device side open, so the device stays usable whether or not
// a program has it open.
class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool open();
    void close(); // the device hangs up for whoever holds it
    bool isOpen() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& devicePath() const { return path_; }
    // Places a symbolic link to the device (replacing an old link).
    bool linkTo(const std::string& linkPath);

    // Direct use by tests: everything the program wrote so far (waits up to
    // waitMs for the first byte), and writing as the logger.
    std::string readAvailable(int waitMs = 0);
    void write(const std::string& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string link_;
};

// A logger that sends damaged record lines, from the point `damageAt` of a
// download on: ended by LF only, with a NUL byte inside, with fields beyond
// 32 bits or far below any reading; or once, at that point, a 100 kB line
// with no carriage return, or half a line and then a hang-up.
enum class Damage { None, LfOnly, Nul, HugeFields, NegativeFields, LongLine, HangUpMidLine };

struct Options {
    int points = 5333;
    int sampleRate = 60;
    char unit = 'C';
    uint32_t startTime = 0x1D1181F5; // 2015-06-15 12:30:45
    std::string id = "TV-316";
    std::string deviceName = "TLV4150";
    unsigned seed = 1;
    bool paced = true; // 9600 baud, 10 bits a byte; false: as fast as possible
    int baud = 9600;
    // Faults.
    bool echo = false;     // echoes each command line before answering
    bool silent = false;   // answers nothing
    bool noM = false;      // never answers M
    bool garbage = false;  // sends noise lines between answers and records
    bool oddCount = false; // record count 3 x points - 2: not a multiple of 3
    int stallAfter = -1;   // stops sending records after this many points
    int extraPoints = 0;   // sends this many points beyond the record count
    int hangUpAfter = -1;  // closes the line after this many points
    // A noisy line: after every line, a burst of 1 to this many random bytes
    // (never a carriage return inside, never the start of an answer) ended by
    // a carriage return; 0 for none. Bursts over 1024 bytes are longer than
    // the program's line buffer.
    int noise = 0;
    Damage damage = Damage::None;
    int damageAt = 10;
};

// The start time of a logger whose clock is `offsetSeconds` off the PC's
// local wall clock (negative: behind) and that took the last of its `points`
// just now: a logger set long ago in another season, or never set.
// pcClock is the PC's wall clock as a clock value (localClockNow).
uint32_t startForClockOffset(int points, int sampleRate, long long offsetSeconds, long long pcClock);
// The PC's local wall clock now, in seconds since 2000-01-01 00:00:00.
long long localClockNow();

// The record line that a logger with `damage` sends for point `index` of a
// download, its line end included.
std::string sentRecord(const Options& options, const Point& p, int index);

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal (optionally linked at linkPath) and starts
    // serving it on a thread of its own. False when no pty can be had.
    bool start(const std::string& linkPath = {});
    void stop();

    const std::string& devicePath() const { return pty_.devicePath(); }
    const std::vector<Point>& recording() const { return recording_; }
    int recordCount() const; // readings reported by M: three per point

    // What the logger remembers and has done.
    std::string id() const;
    int sampleRate() const;
    int64_t clock() const;                     // value of the last C, -1 before any
    std::vector<std::string> commands() const; // command lines received
    uint64_t bytesSent() const { return bytesSent_; }
    int pointsSent() const { return pointsSent_; }
    bool hungUp() const { return hungUp_; }
    // Nothing left to say: every command read, every answer and record sent
    // (a stalled download counts as quiet). Tests tick only then, so that a
    // late simulator on a busy machine is never taken for a silent logger.
    bool quiet() const;

private:
    void serve();
    void handle(const std::string& line);
    void queue(const std::string& text);
    std::string paramLine() const;
    std::string noiseBurst();

    Options opt_;
    std::vector<Point> recording_;
    Pty pty_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string id_;
    int sampleRate_;
    int64_t clock_ = -1;
    std::vector<std::string> commands_;
    // Output waiting for the line, and the download in progress.
    std::string out_;
    bool downloading_ = false;
    int nextPoint_ = 0;
    int garbageTick_ = 0;
    std::mt19937 noiseRng_;
    std::atomic<uint64_t> bytesSent_{0};
    std::atomic<int> pointsSent_{0};
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> quiet_{true};
};

} // namespace loggersim
