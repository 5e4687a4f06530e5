#include "app/history_run.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "app/archive_menu.h"
#include "app/settings_file.h"
#include "app/window_commands.h"
#include "exchange/state_word.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/refresh.h"
#include "history/hookup.h"
#include "records/intake.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

constexpr const char* kHistoryTitle = "History";

} // namespace

std::string loadArchiveReadingsIntoSet(int set, const std::vector<archive::StoredPoint>& points,
                                       const std::string& loggerId)
{
    if (set < 0 || set > 1 || points.empty())
        return "No readings to load.";
    if (static_cast<int>(points.size()) > kMaxPoints)
        return "A record set holds at most " + std::to_string(kMaxPoints) + " points.";
    if (wState != kStateIdle)
        return "The logger is busy: load the range when the exchange has ended.";
    if (set == 0 && !confirmDataClear())
        return {};
    // A set has one unit and one interval: the ones most of the readings have.
    std::map<char, int> units;
    std::map<int, int> intervals;
    for (const archive::StoredPoint& p : points) {
        ++units[p.unit];
        ++intervals[p.intervalSeconds];
    }
    const auto most = [](const auto& counts) {
        return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    };
    if (units.size() > 1)
        return "The range holds readings in degrees Celsius and Fahrenheit; a record set has one unit. Choose a "
               "shorter range.";
    const auto s = static_cast<signed char>(set);
    emptyRecordSet(s);
    RecordSetInfo info;
    std::strncpy(info.id, loggerId.c_str(), sizeof info.id - 1);
    info.sampleRate = most(intervals);
    info.length = static_cast<int>(points.size()) * 3;
    info.unit = most(units);
    info.start = points.front().clock;
    setRecordSetInfo(s, info);
    for (const archive::StoredPoint& p : points)
        appendPoint(s, p.clock, p.temperature, p.co2, p.humidity);
    if (set == 0) {
        // From the archive, so nothing is lost when it is not saved.
        file1Saved = 1;
        loggerConnected = 0;
        loggerDownloaded = 0;
        downloadCmd = 0;
    }
    (set == 0 ? fileFirst : fileSecond) = 1;
    // Named as a range loaded by Archive > Load into set is.
    nameArchiveRange(loggerId, points.front().clock, points.back().clock);
    showRecordSets(set, set);
    sendUserMessage(("Set " + std::to_string(set + 1) + ": " + std::to_string(points.size()) + " points of " +
                     loggerId + " from the archive.")
                        .c_str(),
                    kColorBlue);
    return {};
}

void HistoryCallBack(int, int, void*, int)
{
    history::Seams seams;
    seams.askSaveFile = askFileToWrite;
    seams.tell = [](const std::string& message) { rt::MessagePopup(kHistoryTitle, message); };
    seams.loadIntoSet = loadArchiveReadingsIntoSet;
    const std::string why = history::openHistoryWindow(sArchive.database, seams);
    if (!why.empty())
        rt::MessagePopup(kHistoryTitle, why + ".\nThe History window needs the archive.");
}
