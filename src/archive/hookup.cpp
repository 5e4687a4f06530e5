#include "archive/hookup.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "archive/worker.h"

namespace archive {

namespace {

// The worker and its thread are made when the first download is handed
// over, not at start-up: a window that never downloads never pays for them.
struct WindowArchive {
    std::optional<Database> setting; // the archive chosen; empty while none is
    std::unique_ptr<Worker> worker;
    std::string database;
    AnswerHandler handler = nullptr;
    std::map<quint64, Answer::Job> jobs; // what each job not yet answered was (downloads are left out)
};

WindowArchive& windowArchive()
{
    static WindowArchive archive;
    return archive;
}

} // namespace

Result<Done> startWindowArchive(const std::string& setting, AnswerHandler handler)
{
    stopWindowArchive();
    Result<Database> database = Database::parse(setting);
    if (!database)
        return database.error();
    WindowArchive& w = windowArchive();
    w.database = database.value().displayName();
    w.handler = handler;
    w.setting = database.value();
    return Done{};
}

bool windowArchiveRunning() { return windowArchive().setting.has_value(); }

namespace {

// The worker of the window's archive, made on first use, with its answers
// led to the installed handler.
Worker& windowWorker(WindowArchive& w)
{
    if (w.worker)
        return *w.worker;
    w.worker = std::make_unique<Worker>(*w.setting);
    QObject::connect(w.worker.get(), &Worker::added, [](quint64, MergeCounts counts) {
        Answer a;
        a.ok = true;
        a.counts = counts;
        a.database = windowArchive().database;
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    QObject::connect(w.worker.get(), &Worker::loggerChanged, [](quint64 job, std::int64_t) {
        Answer a;
        a.job = windowArchive().jobs[job];
        windowArchive().jobs.erase(job);
        a.ok = true;
        a.database = windowArchive().database;
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    QObject::connect(w.worker.get(), &Worker::loggersMerged, [](quint64 job, LoggerMerge merge) {
        Answer a;
        a.job = windowArchive().jobs[job];
        windowArchive().jobs.erase(job);
        a.ok = true;
        a.merge = merge;
        a.database = windowArchive().database;
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    QObject::connect(w.worker.get(), &Worker::failed, [](quint64 job, Error error) {
        Answer a;
        a.job = windowArchive().jobs[job];
        windowArchive().jobs.erase(job);
        a.database = windowArchive().database;
        a.error = std::move(error);
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    return *w.worker;
}

} // namespace

bool archiveInBackground(Download download)
{
    WindowArchive& w = windowArchive();
    if (!w.setting)
        return false;
    windowWorker(w).add(std::move(download));
    return true;
}

bool recordRenameInBackground(const std::string& oldId, const std::string& newId, std::int64_t atUtc)
{
    WindowArchive& w = windowArchive();
    if (!w.setting)
        return false;
    w.jobs[windowWorker(w).recordRename(oldId, newId, atUtc)] = Answer::Job::Rename;
    return true;
}

bool mergeInBackground(std::int64_t from, std::int64_t into)
{
    WindowArchive& w = windowArchive();
    if (!w.setting)
        return false;
    w.jobs[windowWorker(w).mergeLoggers(from, into)] = Answer::Job::Merge;
    return true;
}

int archiveJobsPending() { return windowArchive().worker ? windowArchive().worker->pending() : 0; }

void stopWindowArchive()
{
    WindowArchive& w = windowArchive();
    w.worker.reset();
    w.jobs.clear();
    w.setting.reset();
    w.handler = nullptr;
}

} // namespace archive
