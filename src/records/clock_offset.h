// The logger's clock against the PC's, as a connect can know it.
//
// The logger's answer to M gives the time of its first point, the number of
// readings it holds and its interval, but no word of whether it is logging:
// it logs from its start, one point an interval, until its memory is full.
// So while it logs, its last point was taken within the last interval, at
// start + (points - 1) x interval of its own clock, and that against the
// PC's clock of the same moment places the logger's clock within one
// interval. With no point yet, or with a full memory (the logger stopped
// when it filled, at a time nobody knows), the answer says nothing of the
// clock.
#pragma once

#include <string>

// Why the logger's clock is known or not.
enum class ClockOffsetState {
    NotMeasured, // no logger has answered a connect since the exchange began
    Known,       // measured at the connect
    NoReading,   // the logger holds no point: it has not logged yet
    MemoryFull,  // the logger's memory is full and it no longer logs
    NoInterval,  // the logger reported no usable interval
};

// The logger's clock minus the PC's local wall clock, in seconds: at least
// `seconds` and less than `seconds + within` (within is one interval: the
// logger may have taken its last point just now or an interval ago).
struct ClockOffset {
    ClockOffsetState state = ClockOffsetState::NotMeasured;
    long long seconds = 0;
    long long within = 0;
};

// The logger's memory holds as many points as a record set (kMaxPoints).
// start: the clock value of the first point; readings: the logger's count,
// three a point; interval: seconds between points; pcClock: the PC's local
// wall clock at the moment of the answer, as a clock value.
ClockOffset measureClockOffset(unsigned int start, int readings, int interval, long long pcClock);

// The PC's local wall clock now as a clock value (seconds from 2000-01-01
// 00:00:00), the clock the logger is set from.
long long pcClockNow();

// What the user reads at a connect when the logger's clock is surely more
// than two minutes off: "The logger's clock is 59 min behind this PC. Sync
// time sets it." Hours and minutes past 90 minutes; "about" when the interval
// leaves more than a minute open. Empty when the clock is unknown or within
// two minutes.
std::string clockOffsetSentence(const ClockOffset& offset);
