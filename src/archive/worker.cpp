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

quint64 Worker::listLoggerRanges()
{
    return post([this](Archive& archive, State& state, quint64 job) {
        deliver(state, job, archive.loggerRanges(), &Worker::loggersListed);
    });
}

} // namespace archive
