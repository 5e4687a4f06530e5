// A repeating timer of the event thread for code that runs without a panel
// (the panel timers of the panel file are loaded with their panels). Its
// function runs on the event thread between two events, never inside a
// running handler.
#pragma once

#include <functional>
#include <memory>

namespace rt {

class RepeatingTimer {
public:
    RepeatingTimer();
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Runs fn every intervalMs milliseconds until stop; a second start
    // replaces the first.
    void start(int intervalMs, std::function<void()> fn);
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Qt's own notes (debug, info and warning messages) stay off standard error;
// its critical and fatal messages go there. For runs whose standard error is
// a report to the script that started them.
void keepQtNotesOffStandardError();

} // namespace rt
