#include "history/status_text.h"

namespace history {

const char* levelText(Level level)
{
    return level == Level::Daily          ? "daily min / mean / max"
           : level == Level::Hourly       ? "hourly min / mean / max"
           : level == Level::ReadingBands ? "min / mean / max of the readings"
                                          : "every reading";
}

QString limitsStatusText(const std::vector<LimitHours>& limits)
{
    // The hours are counted from the archive's hourly summaries, so the
    // figure is the same at every zoom and width.
    QString text;
    for (const LimitHours& l : limits) {
        text += QString("\nHours with readings above %1 ppm: ").arg(l.ppm, 0, 'f', 0);
        text += l.hours ? QString("%1 of %2 in view").arg(l.hours->above).arg(l.hours->hours) : QString("counting...");
        if (l.exactHours)
            text += QString(" (above it %1 h)").arg(*l.exactHours, 0, 'f', 1);
    }
    return text;
}

QString statusText(const StatusFacts& facts)
{
    if (!facts.failure.isEmpty())
        return facts.failure;
    if (facts.loading)
        return "Loading...";
    if (!facts.showing)
        return {};
    return QString("Drawn: %1").arg(levelText(facts.level)) + limitsStatusText(facts.limits);
}

} // namespace history
