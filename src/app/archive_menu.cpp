#include "app/archive_menu.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/archive_import.h"
#include "app/settings_file.h"
#include "archive/database.h"
#include "archive/hookup.h"
#include "exchange/state_word.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "frame/refresh.h"
#include "records/clock.h"
#include "records/intake.h"
#include "records/reading.h"
#include "records/store.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

constexpr const char* kArchiveTitle = "Archive";

// The user said Yes to discarding the unsaved download when the load began;
// it is not asked again when the readings arrive, unless set 1 has taken
// another download meanwhile (its length or its first time differ).
bool discardConfirmed = false;
int confirmedLength = 0;
unsigned int confirmedFirst = 0;

void rememberConfirmedDownload()
{
    confirmedLength = loggedLength[0];
    confirmedFirst = loggedLength[0] > 0 ? rtcPtr[0][0] : 0;
}

bool stillTheConfirmedDownload()
{
    return discardConfirmed && loggedLength[0] == confirmedLength &&
           (loggedLength[0] <= 0 || rtcPtr[0][0] == confirmedFirst);
}

archive_dialogs::Boxes programBoxes()
{
    archive_dialogs::Boxes boxes;
    boxes.whenIdle = [](std::function<void()> step) { rt::runWhenIdle(std::move(step)); };
    boxes.ask = [](const std::string& text) { return rt::ConfirmPopup(kArchiveTitle, text) == 1; };
    boxes.tell = [](const std::string& text) { rt::MessagePopup(kArchiveTitle, text); };
    return boxes;
}

// The window's archive, or null when there is none, with the reason said.
archive::Worker* windowArchiveOrSay()
{
    if (archive::Worker* worker = archive::windowArchiveWorker())
        return worker;
    std::string text;
    if (!sArchive.enabled) {
        text = "The archive is turned off: [Archive] Enabled = 0 in " + settingsFilePath() + ".";
    } else {
        const archive::Result<archive::Database> database = archive::Database::parse(sArchive.database);
        text = database ? "The archive " + database.value().displayName() + " is not in use."
                        : database.error().message() + ".";
    }
    rt::MessagePopup(kArchiveTitle, text);
    return nullptr;
}

// A temperature in the set's unit; error points stay as they are.
double inUnit(double t, char from, char to)
{
    if (from == to || isErrorReading(t))
        return t;
    return to == 'F' ? t * 9.0 / 5.0 + 32.0 : (t - 32.0) * 5.0 / 9.0;
}

char unitOf(char unit) { return unit == 'F' || unit == 'f' ? 'F' : 'C'; }

} // namespace

void nameArchiveRange(const std::string& loggerId, unsigned int first, unsigned int last)
{
    char fromDate[12], fromTime[12], toDate[12], toTime[12];
    cRtc2Rtc(first, fromDate, fromTime);
    cRtc2Rtc(last, toDate, toTime);
    std::snprintf(fileName, sizeof fileName, "Archive %s %s %s - %s %s", loggerId.c_str(), fromDate, fromTime, toDate,
                  toTime);
}

bool loadArchiveRange(const archive_dialogs::LoadedRange& range)
{
    if (range.set < 0 || range.set > 1 || range.points.empty())
        return false;
    const auto set = static_cast<signed char>(range.set);
    if (set == 0) {
        if (wState != kStateIdle) {
            rt::MessagePopup(kArchiveTitle, "The logger is busy (a download or its settings): set 1 was not loaded.");
            return false;
        }
        if (!stillTheConfirmedDownload() && !confirmDataClear())
            return false;
    }
    discardConfirmed = false;

    // A range may hold downloads in both units: the set takes the unit of
    // its latest reading, and the others are converted.
    const char unit = unitOf(range.points.back().unit);
    RecordSetInfo info;
    std::snprintf(info.id, sizeof info.id, "%s", range.loggerId.c_str());
    info.sampleRate = range.points.back().intervalSeconds;
    info.unit = unit;
    info.start = range.points.front().clock;
    const int n = static_cast<int>(std::min<std::size_t>(range.points.size(), kMaxPoints));
    info.length = n * 3;
    emptyRecordSet(set);
    setRecordSetInfo(set, info);
    for (int k = 0; k < n; ++k) {
        const archive::StoredPoint& p = range.points[static_cast<std::size_t>(k)];
        appendPoint(set, p.clock, inUnit(p.temperature, unitOf(p.unit), unit), p.co2, p.humidity);
    }
    // As a loaded file: the set is shown, and set 1 holds nothing unsaved.
    if (set == 0) {
        fileFirst = 1;
        file1Saved = 1;
        loggerConnected = 0;
        loggerDownloaded = 0;
        downloadCmd = 0;
    } else {
        fileSecond = 1;
    }
    nameArchiveRange(range.loggerId, range.points.front().clock, range.points.back().clock);
    std::string text = "Archive: " + std::to_string(n) + " points of " + range.loggerId + " loaded into set " +
                       std::to_string(set + 1) + ".";
    if (range.inRange > n)
        text += " The last of " + std::to_string(range.inRange) + " in the range.";
    sendUserMessage(text.c_str(), kColorBlue);
    showRecordSets(set, set);
    return true;
}

void ArchiveLoadCallBack(int, int menuItem, void*, int)
{
    archive::Worker* worker = windowArchiveOrSay();
    if (!worker)
        return;
    archive_dialogs::LoadSetup setup;
    setup.set = menuItem == MENU_ARCHIVE_LOAD_2 ? 1 : 0;
    setup.capacity = kMaxPoints;
    setup.database = archive::windowArchiveName();
    setup.boxes = programBoxes();
    setup.mayLoad = [](int set) {
        discardConfirmed = false;
        if (set != 0 || loggerDownloaded != 1)
            return true;
        discardConfirmed = confirmDataClear() == 1;
        rememberConfirmedDownload();
        return discardConfirmed;
    };
    setup.load = loadArchiveRange;
    archive_dialogs::openLoadDialog(*worker, std::move(setup));
}

void ImportArchiveCallBack(int, int, void*, int)
{
    archive::Worker* worker = windowArchiveOrSay();
    if (!worker)
        return;
    std::string folder = rt::documentsFolder();
    rt::MakeDir(folder);
    std::vector<std::string> paths;
    if (!rt::FilesSelectPopup(folder, "Record files and CSV exports(*.txt *.csv);;All files(*)",
                              "Import into the archive", &paths))
        return;
    archive_dialogs::ImportSetup setup;
    setup.paths = std::move(paths);
    setup.database = archive::windowArchiveName();
    setup.boxes = programBoxes();
    // The date order as it is now: the worker's thread reads no global.
    const unsigned char order = dateFormat;
    setup.read = [order](const std::string& path) { return readImportFile(path, order); };
    archive_dialogs::openImportDialog(*worker, std::move(setup));
}
