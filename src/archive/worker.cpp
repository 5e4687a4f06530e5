#include "archive/worker.h"

#include <QThread>

#include <optional>

namespace archive {

// What the worker's thread alone touches, but for the count of pending jobs.
struct Worker::State {
    Database database;
    Options options;
    std::optional<Archive> archive;
    std::atomic<int> pending{0};

    // The open archive, opened first when there is none.
    Result<Archive*> open()
    {
        if (!archive) {
            auto opened = Archive::open(database, options);
            if (!opened)
                return opened.error();
            archive.emplace(std::move(opened.value()));
        }
        return &*archive;
    }

    // A lost server or file is looked for again at the next job.
    void forgetAfter(const Error& e)
    {
        if (e.failure == Failure::Unreachable || e.failure == Failure::Other)
            archive.reset();
    }
};

Worker::Worker(Database database, Options options, QObject* parent) : QObject(parent), state_(std::make_shared<State>())
{
    state_->database = std::move(database);
    state_->options = options;
    thread_ = new QThread(this);
    thread_->setObjectName("archive");
    context_ = new QObject;
    context_->moveToThread(thread_);
    thread_->start();
}

Worker::~Worker()
{
    // Queued after every job already given, so those finish first; the
    // connection is closed on the thread that opened it.
    QMetaObject::invokeMethod(
        context_,
        [state = state_] {
            state->archive.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_->wait();
    delete context_; // its thread has ended: nothing runs in its name any more
}

int Worker::pending() const { return state_->pending.load(); }

template <class Run>
quint64 Worker::post(Run run)
{
    const quint64 job = nextJob_++;
    state_->pending.fetch_add(1);
    QMetaObject::invokeMethod(
        context_,
        [this, state = state_, job, run = std::move(run)]() mutable {
            auto archive = state->open();
            if (!archive) {
                const Error& e = archive.error();
                state->pending.fetch_sub(1);
                QMetaObject::invokeMethod(
                    this, [this, job, e] { emit failed(job, e); }, Qt::QueuedConnection);
                return;
            }
            run(*archive.value(), *state, job);
        },
        Qt::QueuedConnection);
    return job;
}

// Hands a job's result to the Worker's own thread as one of its signals.
template <class T>
void Worker::deliver(State& state, quint64 job, Result<T> result, void (Worker::*signal)(quint64, T))
{
    state.pending.fetch_sub(1);
    if (!result) {
        const Error& e = result.error();
        state.forgetAfter(e);
        QMetaObject::invokeMethod(
            this, [this, job, e] { emit failed(job, e); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, job, signal, value = std::move(result.value())] { emit(this->*signal)(job, value); },
        Qt::QueuedConnection);
}

quint64 Worker::add(Download download)
{
    return post([this, download = std::move(download)](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.add(download), &Worker::added);
    });
}

quint64 Worker::listLoggers()
{
    return post([this](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.loggers(), &Worker::loggersListed);
    });
}

quint64 Worker::readings(ReadingQuery query)
{
    return post([this, query = std::move(query)](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.readings(query), &Worker::readingsRead);
    });
}

quint64 Worker::summaries(SummaryQuery query)
{
    return post([this, query = std::move(query)](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.summaries(query), &Worker::summariesRead);
    });
}

namespace {
// A change that gives nothing back but success answers with the logger it concerns.
Result<std::int64_t> keyOnSuccess(const Result<Done>& done, std::int64_t key)
{
    if (!done)
        return done.error();
    return key;
}
} // namespace

quint64 Worker::recordRename(std::string oldId, std::string newId, std::int64_t atUtc)
{
    return post(
        [this, oldId = std::move(oldId), newId = std::move(newId), atUtc](Archive& archive, State& state, quint64 job) {
            deliver(state, job, archive.recordRename(oldId, newId, atUtc), &Worker::loggerChanged);
        });
}

quint64 Worker::renameLogger(std::int64_t key, std::string newId)
{
    return post([this, key, newId = std::move(newId)](Archive& archive, State& state, quint64 job) {
        deliver(state, job, keyOnSuccess(archive.renameLogger(key, newId), key), &Worker::loggerChanged);
    });
}

quint64 Worker::mergeLoggers(std::int64_t from, std::int64_t into)
{
    return post([this, from, into](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.mergeLoggers(from, into), &Worker::loggersMerged);
    });
}

quint64 Worker::unmergeLogger(std::int64_t key)
{
    return post([this, key](Archive& archive, State& state, quint64 job) {
        deliver(state, job, keyOnSuccess(archive.unmergeLogger(key), key), &Worker::loggerChanged);
    });
}

quint64 Worker::splitDownload(std::int64_t downloadKey)
{
    return post([this, downloadKey](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.splitDownload(downloadKey), &Worker::loggerChanged);
    });
}

quint64 Worker::listDownloads(std::int64_t key)
{
    return post([this, key](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.downloads(key), &Worker::downloadsListed);
    });
}

quint64 Worker::listMerged()
{
    return post([this](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.mergedLoggers(), &Worker::mergedListed);
    });
}

quint64 Worker::countReadings(ReadingQuery query)
{
    return post([this, query = std::move(query)](Archive& archive, State& state, quint64 job) {
        Result<std::int64_t> counted = archive.countReadings(query);
        Result<qint64> count = counted ? Result<qint64>(static_cast<qint64>(counted.value())) : counted.error();
        deliver(state, job, std::move(count), &Worker::readingsCounted);
    });
}

quint64 Worker::importFile(std::string path, FileReader read, std::shared_ptr<const std::atomic<bool>> cancel)
{
    const quint64 job = nextJob_++;
    state_->pending.fetch_add(1);
    // Not through post(): a file that is skipped or refused needs no
    // archive, and an archive that cannot be opened is this file's outcome.
    QMetaObject::invokeMethod(
        context_,
        [this, state = state_, job, path = std::move(path), read = std::move(read), cancel = std::move(cancel)] {
            FileImported outcome;
            outcome.path = path;
            if (cancel && cancel->load()) {
                outcome.end = FileImported::End::Skipped;
            } else {
                FileRead file = read(path);
                outcome.note = file.note;
                if (!file.refusal.empty()) {
                    outcome.end = FileImported::End::Refused;
                    outcome.refusal = file.refusal;
                } else if (auto archive = state->open(); !archive) {
                    outcome.end = FileImported::End::NotArchived;
                    outcome.error = archive.error();
                } else if (Result<MergeCounts> merged = archive.value()->add(file.download); !merged) {
                    outcome.end = FileImported::End::NotArchived;
                    outcome.error = merged.error();
                    state->forgetAfter(merged.error());
                } else {
                    outcome.counts = merged.value();
                }
            }
            state->pending.fetch_sub(1);
            QMetaObject::invokeMethod(
                this, [this, job, outcome = std::move(outcome)] { emit fileImported(job, outcome); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return job;
}

quint64 Worker::listLoggerRanges()
{
    return post([this](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.loggerRanges(), &Worker::loggersListed);
    });
}

} // namespace archive
