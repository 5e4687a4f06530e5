#include "app/archive_runs.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/exit_codes.h"
#include "app/settings_file.h"
#include "archive/archive.h"
#include "archive/csv_rows.h"
#include "files/record_format.h"
#include "link/parser.h"
#include "records/clock.h"
#include "records/store.h"

namespace {

void say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The lines a script reads after the counts when the logger was not the one
// its ID named.
std::string loggerNotes(const archive::MergeCounts& counts)
{
    std::string text;
    if (counts.keptApart)
        text += " " + lookAlikeText(counts);
    if (counts.sameAsKey != 0)
        text += " " + sameLoggerText(counts);
    return text;
}

archive::Result<archive::Archive> openArchive(const std::string& setting)
{
    archive::Result<archive::Database> database = archive::Database::parse(setting);
    if (!database)
        return database.error();
    return archive::Archive::open(database.value());
}

std::string archiveSetting(const HeadlessOptions& options) { return archiveChoice(options).setting; }

// A clock value as ISO 8601 wall-clock time, whatever date order the user
// chose for the window: a script reads --list the same everywhere.
std::string isoTime(unsigned int clock)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    cRtc2BRtc(clock, &year, &month, &day, &hour, &minute, &second);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

std::string durationText(long long seconds)
{
    char text[32];
    if (seconds >= 86400)
        std::snprintf(text, sizeof text, "%lldd %02lldh%02lldm", seconds / 86400, seconds % 86400 / 3600,
                      seconds % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%lldh%02lldm%02llds", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

// The fields of one CSV line: commas apart, a field in quotes may hold
// commas and doubled quotes (the export quotes an ID that has them).
std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A value cell and its error cell as the program keeps the reading: an
// error point is 10000 plus the logger's code.
bool csvValue(const std::string& value, const std::string& error, double* out)
{
    char* end = nullptr;
    if (!error.empty()) {
        if (error[0] != 'E' || error.size() < 2)
            return false;
        const long code = std::strtol(error.c_str() + 1, &end, 10);
        *out = 10000.0 + static_cast<double>(code);
        return *end == '\0' && code >= 0;
    }
    *out = std::strtod(value.c_str(), &end);
    return !value.empty() && *end == '\0';
}

// The wall-clock time of the export's time cell (its UTC offset is the PC's
// reading of it; the logger's clock is the wall-clock part).
bool csvClock(const std::string& text, unsigned int* clock)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
            6 ||
        used != 19 || year < 2000 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    *clock =
        static_cast<unsigned int>((bRtc2Days(year, month, day) - 1) * 86400LL + hour * 3600 + minute * 60 + second);
    return true;
}

constexpr const char* kCsvHeading = "point,time,temperature_deg%c,temperature_error,co2_ppm,co2_error,"
                                    "humidity_pct,humidity_error,logger_id,interval_s,record_count,device";

bool isCsvExport(const std::string& firstLine) { return firstLine.rfind("point,time,temperature_deg", 0) == 0; }

// The program's own CSV export as a download to import; the reason when it
// is not one. Not limited to a set's 5333 points: the archive takes any.
std::string readCsvExport(std::FILE* file, const std::string& path, archive::Download* d)
{
    d->origin = archive::Origin::Import;
    d->source = path;
    d->downloadedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::string line;
    int lineNo = 0;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++lineNo;
        if (lineNo == 1) {
            char heading[200];
            const char unit = line.size() > 26 ? line[26] : '?';
            std::snprintf(heading, sizeof heading, kCsvHeading, unit);
            if (line != heading || (unit != 'C' && unit != 'F'))
                return "line 1 is not the heading of the program's CSV export";
            d->unit = unit;
        } else if (!line.empty()) {
            const std::vector<std::string> f = csvFields(line);
            archive::Point p;
            if (f.size() != 12 || !csvClock(f[1], &p.clock) || !csvValue(f[2], f[3], &p.temperature) ||
                !csvValue(f[4], f[5], &p.co2) || !csvValue(f[6], f[7], &p.humidity))
                return "line " + std::to_string(lineNo) + " is damaged";
            d->loggerId = f[8];
            d->intervalSeconds = std::atoi(f[9].c_str());
            d->deviceNumber = std::atoi(f[11].c_str());
            d->points.push_back(p);
        }
        if (c == EOF)
            break;
        line.clear();
    }
    if (d->points.empty())
        return "it holds no rows";
    return {};
}

// One record file or CSV export into the archive, merged in one
// transaction: a record file is read by the program's own reader into set 0
// (the run has no window that shows it). The line says what came of it. 0,
// or the exit code this file earns.
int importFile(archive::Archive& store, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        say(path + ": refused, the file cannot be opened.");
        return kExitInputUnreadable;
    }
    char start[32] = {};
    const std::size_t got = std::fread(start, 1, sizeof start - 1, file);
    std::rewind(file);
    if (isCsvExport(std::string(start, got))) {
        archive::Download d;
        const std::string refusal = readCsvExport(file, path, &d);
        std::fclose(file);
        if (!refusal.empty()) {
            say(path + ": refused, " + refusal + ".");
            return kExitInputUnreadable;
        }
        const archive::Result<archive::MergeCounts> merged = store.add(d);
        if (!merged) {
            say(path + ": not archived. " + merged.error().message() + ".");
            return kExitNotArchived;
        }
        say(path + ": " + mergeCountsText(merged.value()) + "." + loggerNotes(merged.value()));
        return kExitOk;
    }
    const RecordFileRead read = readRecordSet(file, 0);
    std::fclose(file);
    if (!read.refusal.empty() || loggedLength[0] <= 0) {
        say(path + ": refused, " + (read.refusal.empty() ? std::string("it holds no points.") : read.refusal));
        return kExitInputUnreadable;
    }
    const archive::Result<archive::MergeCounts> merged =
        store.add(setAsArchiveDownload(0, archive::Origin::Import, path));
    if (!merged) {
        say(path + ": not archived. " + merged.error().message() + ".");
        return kExitNotArchived;
    }
    std::string line = path + ": " + mergeCountsText(merged.value()) + "." + loggerNotes(merged.value());
    if (read.partial())
        line += " Only part of the file: " + partialReadText(read);
    say(line);
    return read.partial() ? kExitInputPartial : kExitOk;
}

// Which of two exit codes a run of several files ends with: the archive's
// failure first, then a file refused, then a file read in part.
int worse(int a, int b)
{
    for (const int code : {kExitArchiveUnusable, kExitNotArchived, kExitInputUnreadable, kExitInputPartial})
        if (a == code || b == code)
            return code == kExitNotArchived ? kExitArchiveUnusable : code;
    return a != kExitOk ? a : b;
}

} // namespace

ArchiveChoice archiveChoice(const HeadlessOptions& options)
{
    ArchiveChoice choice;
    choice.enabled = sArchive.enabled;
    choice.setting = sArchive.database;
    // A database named for the run is asked for: it is used even where the
    // settings file turns the archive off.
    if (options.archiveDbGiven) {
        choice.enabled = true;
        choice.setting = options.archiveDb;
    }
    if (options.noArchive)
        choice.enabled = false;
    return choice;
}

archive::Download setAsArchiveDownload(signed char set, archive::Origin origin, const std::string& source)
{
    archive::Download d;
    d.loggerId = eId[set];
    d.deviceName = origin == archive::Origin::Download ? eDeviceName : "";
    d.deviceNumber = currDeviceId[set];
    d.origin = origin;
    d.source = source;
    d.downloadedAt = static_cast<std::int64_t>(std::time(nullptr));
    d.intervalSeconds = eSampleRate[set];
    d.unit = eUnit[set];
    const int n = loggedLength[set];
    d.points.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (int i = 0; i < n; ++i)
        d.points.push_back({rtcPtr[set][i], vTemPtr[set][i], vTem2Ptr[set][i], vRhPtr[set][i]});
    return d;
}

std::string lookAlikeText(const archive::MergeCounts& counts)
{
    std::string held = counts.loggerLabel.substr(0, counts.loggerLabel.rfind(" ("));
    return "The readings of this download do not agree with those the archive holds of " + held +
           ": it is kept as a logger of its own, " + counts.loggerLabel + ".";
}

std::string sameLoggerText(const archive::MergeCounts& counts)
{
    return "The download of " + counts.loggerLabel + " holds readings that the archive holds of " + counts.sameAsLabel +
           " at the same times: it is kept apart as " + counts.loggerLabel + " until the two are merged.";
}

std::string mergeCountsText(const archive::MergeCounts& counts)
{
    return std::to_string(counts.added) + " new, " + std::to_string(counts.held) + " already held, " +
           std::to_string(counts.conflicting) + " conflicting";
}

bool archiveDownloadedSet(const std::string& setting, const std::string& source, std::string* report)
{
    archive::Result<archive::Archive> store = openArchive(setting);
    if (!store) {
        *report = "Not archived. " + store.error().message() + ".";
        return false;
    }
    const archive::Result<archive::MergeCounts> merged =
        store.value().add(setAsArchiveDownload(0, archive::Origin::Download, source));
    if (!merged) {
        *report = "Not archived. " + merged.error().message() + ".";
        return false;
    }
    *report = "Archived in " + store.value().database().displayName() + ": " + mergeCountsText(merged.value()) + "." +
              loggerNotes(merged.value());
    return true;
}

int importIntoArchive(const HeadlessOptions& options)
{
    archive::Result<archive::Archive> store = openArchive(archiveSetting(options));
    if (!store) {
        say(store.error().message() + ".");
        return kExitArchiveUnusable;
    }
    int code = kExitOk;
    for (const std::string& path : options.importFiles)
        code = worse(code, importFile(store.value(), path));
    return code;
}

int listArchive(const HeadlessOptions& options)
{
    archive::Result<archive::Archive> store = openArchive(archiveSetting(options));
    if (!store) {
        say(store.error().message() + ".");
        return kExitArchiveUnusable;
    }
    const archive::Result<std::vector<archive::LoggerInfo>> loggers = store.value().loggers();
    if (!loggers) {
        say(loggers.error().message() + ".");
        return kExitArchiveUnusable;
    }
    std::printf("Archive %s: %zu logger%s\n", store.value().database().displayName().c_str(), loggers.value().size(),
                loggers.value().size() == 1 ? "" : "s");
    for (const archive::LoggerInfo& l : loggers.value()) {
        std::string line = l.label.empty() ? l.id : l.label;
        if (!l.deviceName.empty())
            line += " (" + l.deviceName + ")";
        line += ": " + isoTime(l.firstClock) + " to " + isoTime(l.lastClock) + ", " + std::to_string(l.points) +
                " points, " + std::to_string(l.downloads) + " download" + (l.downloads == 1 ? "" : "s") + ", " +
                std::to_string(l.gaps) + " gap" + (l.gaps == 1 ? "" : "s");
        if (l.gaps > 0)
            line += " (longest " + durationText(l.longestGapSeconds) + ")";
        for (std::size_t k = 0; k < l.earlierIds.size(); ++k)
            line += (k == 0 ? "; earlier IDs " : ", ") + l.earlierIds[k];
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}

int exportFromArchive(const HeadlessOptions& options)
{
    archive::Result<archive::Archive> store = openArchive(archiveSetting(options));
    if (!store) {
        say(store.error().message() + ".");
        return kExitArchiveUnusable;
    }
    archive::ReadingQuery query;
    query.loggerId = options.loggerId;
    query.from = options.from;
    query.to = options.to;
    const archive::Result<std::vector<archive::StoredPoint>> points = store.value().readings(query);
    if (!points) {
        say(points.error().message() + ".");
        return kExitArchiveUnusable;
    }
    archive::CsvInfo info;
    info.loggerId = options.loggerId;
    const archive::Result<archive::Done> written = archive::writeCsv(options.csvFile, points.value(), info);
    if (!written) {
        say("CSV file not written: " + written.error().message() + ".");
        return kExitNotWritten;
    }
    say("Exported " + std::to_string(points.value().size()) + " points of " + options.loggerId + " to " +
        options.csvFile + ".");
    return kExitOk;
}

int mergeLoggerInArchive(const HeadlessOptions& options)
{
    archive::Result<archive::Archive> store = openArchive(archiveSetting(options));
    if (!store) {
        say(store.error().message() + ".");
        return kExitArchiveUnusable;
    }
    const archive::Result<std::int64_t> from = store.value().loggerKey(options.changedLogger);
    const archive::Result<std::int64_t> into = store.value().loggerKey(options.into);
    if (!from || !into) {
        say((from ? into : from).error().message() + ".");
        return kExitArchiveUnusable;
    }
    const archive::Result<archive::LoggerMerge> merged = store.value().mergeLoggers(from.value(), into.value());
    if (!merged) {
        say("Not merged. " + merged.error().message() + ".");
        return kExitArchiveUnusable;
    }
    say("Merged " + options.changedLogger + " into " + options.into + ": " + std::to_string(merged.value().moved) +
        " readings added to its history, " + std::to_string(merged.value().same) + " held by both, " +
        std::to_string(merged.value().conflicting) + " at held times with other values kept apart.");
    return kExitOk;
}

int renameLoggerInArchive(const HeadlessOptions& options)
{
    archive::Result<archive::Archive> store = openArchive(archiveSetting(options));
    if (!store) {
        say(store.error().message() + ".");
        return kExitArchiveUnusable;
    }
    const archive::Result<std::int64_t> key = store.value().loggerKey(options.changedLogger);
    if (!key) {
        say(key.error().message() + ".");
        return kExitArchiveUnusable;
    }
    const archive::Result<archive::Done> renamed = store.value().renameLogger(key.value(), options.newId);
    if (!renamed) {
        say("Not renamed. " + renamed.error().message() + ".");
        return kExitArchiveUnusable;
    }
    say("Renamed " + options.changedLogger + " to " + options.newId + " in the archive.");
    return kExitOk;
}
