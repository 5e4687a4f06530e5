// The archive on a thread of its own, so that the window never waits for a
// database: jobs go in as values and return at once with a job number; the
// result comes back later as a queued signal on the thread that made the
// Worker. The connection is opened on the worker's thread at the first job
// and opened again after the server was lost.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace archive {

using LoggerList = std::vector<LoggerInfo>;
using PointList = std::vector<StoredPoint>;
using SummaryList = std::vector<Summary>;
using DownloadList = std::vector<DownloadInfo>;

class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(Database database, Options options = {}, QObject* parent = nullptr);
    // Finishes the jobs already given (a download being archived is not cut
    // off), closes the connection and ends the thread.
    ~Worker() override;

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    quint64 add(Download download);
    quint64 listLoggers();
    quint64 readings(ReadingQuery query);
    quint64 summaries(SummaryQuery query);
    // The changes of a logger's identity (archive/archive.h): each answers
    // with loggerChanged and the key of the logger it concerns, a merge
    // with loggersMerged.
    quint64 recordRename(std::string oldId, std::string newId, std::int64_t atUtc);
    quint64 renameLogger(std::int64_t key, std::string newId);
    quint64 mergeLoggers(std::int64_t from, std::int64_t into);
    quint64 unmergeLogger(std::int64_t key);
    quint64 splitDownload(std::int64_t downloadKey);
    quint64 listDownloads(std::int64_t key);
    quint64 listMerged();
    // How many readings a range holds, before they are read.
    quint64 countReadings(ReadingQuery query);

    // Reads a file into a download on the worker's thread and merges it in
    // a transaction of its own. `read` must touch nothing but the file. A
    // file whose job starts after `*cancel` was set is skipped, so that a
    // cancelled import stops after the file being merged.
    using FileReader = std::function<FileRead(const std::string& path)>;
    quint64 importFile(std::string path, FileReader read, std::shared_ptr<const std::atomic<bool>> cancel);
    // The loggers without counts of readings and gaps (Archive::loggerRanges), answered as loggersListed.
    quint64 listLoggerRanges();

    // Jobs given and not yet answered.
    int pending() const;

signals:
    void added(quint64 job, archive::MergeCounts counts);
    void loggersListed(quint64 job, archive::LoggerList loggers);
    void readingsRead(quint64 job, archive::PointList points);
    void summariesRead(quint64 job, archive::SummaryList rows);
    void loggerChanged(quint64 job, std::int64_t key);
    void loggersMerged(quint64 job, archive::LoggerMerge merge);
    void downloadsListed(quint64 job, archive::DownloadList downloads);
    void mergedListed(quint64 job, archive::LoggerList loggers);
    void readingsCounted(quint64 job, qint64 count);
    // Every file of importFile, whatever came of it (an archive that cannot
    // be opened is End::NotArchived here too, never failed()).
    void fileImported(quint64 job, archive::FileImported outcome);
    // Any job that could not be done: the message names the archive and the reason.
    void failed(quint64 job, archive::Error error);

private:
    struct State;
    template <class Run>
    quint64 post(Run run);
    template <class T>
    void deliver(State& state, quint64 job, Result<T> result, void (Worker::*signal)(quint64, T));

    std::shared_ptr<State> state_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr; // lives on the thread; jobs run in its name
    quint64 nextJob_ = 1;
};

} // namespace archive
