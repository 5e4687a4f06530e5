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
#include <memory>
#include <vector>

#include "archive/archive.h"

namespace archive {

using LoggerList = std::vector<LoggerInfo>;
using PointList = std::vector<StoredPoint>;
using SummaryList = std::vector<Summary>;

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
    // The loggers without counts of readings and gaps (Archive::loggerRanges), answered as loggersListed.
    quint64 listLoggerRanges();

    // Jobs given and not yet answered.
    int pending() const;

signals:
    void added(quint64 job, archive::MergeCounts counts);
    void loggersListed(quint64 job, archive::LoggerList loggers);
    void readingsRead(quint64 job, archive::PointList points);
    void summariesRead(quint64 job, archive::SummaryList rows);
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
