#include "records/clock_offset.h"

#include "records/clock.h"
#include "records/store.h"
#include "rt/clock.h"

namespace {

// Below this the logger's clock is as good as the PC's for every purpose of
// the program: the report's hours are judged to the minute at best.
constexpr long long kSayAbove = 120;

std::string durationText(long long seconds)
{
    const long long minutes = seconds / 60;
    if (minutes <= 90)
        return std::to_string(minutes) + " min";
    const long long rest = minutes % 60;
    // Appended piece by piece: gcc 12 at -O3 warns of an overlap in the
    // temporary of a joined literal (-Wrestrict).
    std::string text = std::to_string(minutes / 60);
    text += " h";
    if (rest) {
        text += ' ';
        text += std::to_string(rest);
        text += " min";
    }
    return text;
}

} // namespace

ClockOffset measureClockOffset(unsigned int start, int readings, int interval, long long pcClock)
{
    ClockOffset offset;
    // A count that is not a multiple of three still holds the point begun.
    const long long points = (static_cast<long long>(readings) + 2) / 3;
    if (interval <= 0)
        offset.state = ClockOffsetState::NoInterval;
    else if (points <= 0)
        offset.state = ClockOffsetState::NoReading;
    else if (points >= kMaxPoints)
        offset.state = ClockOffsetState::MemoryFull;
    else
        offset.state = ClockOffsetState::Known;
    if (offset.state != ClockOffsetState::Known)
        return offset;
    const long long lastPoint = static_cast<long long>(start) + (points - 1) * interval;
    offset.seconds = lastPoint - pcClock;
    offset.within = interval;
    return offset;
}

long long pcClockNow()
{
    const std::tm now = rt::localNow();
    return civilSeconds(now.tm_year + 1900LL, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec) -
           kClockEpoch;
}

std::string clockOffsetSentence(const ClockOffset& offset)
{
    if (offset.state != ClockOffsetState::Known)
        return {};
    // Said only when every clock the answer allows is that far off, so that
    // a long interval never raises a false alarm.
    const bool ahead = offset.seconds > kSayAbove;
    const bool behind = offset.seconds + offset.within <= -kSayAbove;
    if (!ahead && !behind)
        return {};
    const long long middle = offset.seconds + offset.within / 2;
    std::string text = "The logger's clock is ";
    if (offset.within > 60)
        text += "about ";
    text += durationText(middle < 0 ? -middle : middle);
    text += ahead ? " ahead of" : " behind";
    text += " this PC. Sync time sets it.";
    return text;
}
