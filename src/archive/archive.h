// The archive: every reading of every logger kept once, merged across
// downloads, in an SQLite file or a PostgreSQL database (docs/archive.md).
//
// An Archive is one connection, used by the thread that opened it: headless
// runs and tests call it directly; the window hands its jobs to a Worker
// (archive/worker.h), which owns an Archive on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/database.h"
#include "archive/result.h"
#include "archive/types.h"

namespace archive {

struct Options {
    // How long a write waits for another program that holds the archive
    // (SQLite's busy time-out, PostgreSQL's lock time-out).
    int busyTimeoutMs = 30000;
    // SQLite only: the most the file may grow to, 0 for no limit. Past it a
    // write fails as a full disk would.
    std::int64_t sizeLimitBytes = 0;
};

class Archive {
public:
    // Connects, and on first use creates the schema (and the SQLite file and
    // its folder). An archive of a newer schema is refused untouched.
    static Result<Archive> open(const Database& database, const Options& options = {});

    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    const Database& database() const;

    // Merges one download or imported file in one transaction: points the
    // archive lacks are added, points it holds with the same values count as
    // held, points at a held time with other values are kept apart with this
    // download. All or nothing.
    Result<MergeCounts> add(const Download& download);

    // Every logger with its history's first and last time, points, downloads and gaps.
    Result<std::vector<LoggerInfo>> loggers();

    // The readings of a logger (named by any ID it carried) in a range, oldest first.
    Result<std::vector<StoredPoint>> readings(const ReadingQuery& query);
    Result<std::int64_t> countReadings(const ReadingQuery& query);

    // The points of a download that were kept apart as conflicts.
    Result<std::vector<StoredPoint>> conflicts(std::int64_t downloadId);

    // Hourly or daily summaries of a logger's channels in a range.
    Result<std::vector<Summary>> summaries(const SummaryQuery& query);

    // The loggers with their IDs, device, first and last time and downloads,
    // without the work of counting readings and gaps: read by their keys
    // alone, so that a window can show the list at once. `points` is the
    // sum of what the downloads added.
    Result<std::vector<LoggerInfo>> loggerRanges();

private:
    struct Connection;
    explicit Archive(std::unique_ptr<Connection> connection);
    static Result<MergeCounts> merge(Connection& c, const Download& d);
    std::unique_ptr<Connection> c_;
};

} // namespace archive
