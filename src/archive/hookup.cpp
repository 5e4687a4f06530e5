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
    Options options;
    std::unique_ptr<Worker> worker;
    std::string database;
    AnswerHandler handler = nullptr;
    // What each job that the window itself handed over and that is not yet
    // answered was: the worker's other jobs belong to the archive's windows,
    // which answer them themselves.
    std::map<quint64, Answer::Job> jobs;
};

WindowArchive& windowArchive()
{
    static WindowArchive archive;
    return archive;
}

// What the window's own job was, once; nothing for a job of another window.
std::optional<Answer::Job> takeJob(quint64 job)
{
    auto& jobs = windowArchive().jobs;
    const auto it = jobs.find(job);
    if (it == jobs.end())
        return std::nullopt;
    const Answer::Job kind = it->second;
    jobs.erase(it);
    return kind;
}

// Hands the answer of the window's own job to the installed handler, as
// `fill` completes it; a job of another window is left to that window.
template <class Fill>
void answer(quint64 job, Fill fill)
{
    const std::optional<Answer::Job> kind = takeJob(job);
    if (!kind)
        return;
    Answer a;
    a.job = *kind;
    a.database = windowArchive().database;
    fill(a);
    if (windowArchive().handler)
        windowArchive().handler(a);
}

} // namespace

Result<Done> startWindowArchive(const std::string& setting, AnswerHandler handler, int deadlineSeconds)
{
    stopWindowArchive();
    Result<Database> database = Database::parse(setting);
    if (!database)
        return database.error();
    WindowArchive& w = windowArchive();
    w.database = database.value().displayName();
    w.handler = handler;
    w.setting = database.value();
    w.options = Options{};
    w.options.deadlineSeconds = deadlineSeconds;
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
    w.worker = std::make_unique<Worker>(*w.setting, w.options);
    QObject::connect(w.worker.get(), &Worker::added, [](quint64 job, const MergeCounts& counts) {
        answer(job, [&](Answer& a) {
            a.ok = true;
            a.counts = counts;
        });
    });
    QObject::connect(w.worker.get(), &Worker::loggerChanged,
                     [](quint64 job, std::int64_t) { answer(job, [](Answer& a) { a.ok = true; }); });
    QObject::connect(w.worker.get(), &Worker::loggersMerged, [](quint64 job, const LoggerMerge& merge) {
        answer(job, [&](Answer& a) {
            a.ok = true;
            a.merge = merge;
        });
    });
    QObject::connect(w.worker.get(), &Worker::failed,
                     [](quint64 job, Error error) { answer(job, [&](Answer& a) { a.error = std::move(error); }); });
    return *w.worker;
}

} // namespace

bool archiveInBackground(Download download)
{
    WindowArchive& w = windowArchive();
    if (!w.setting)
        return false;
    w.jobs[windowWorker(w).add(std::move(download))] = Answer::Job::Download;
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

Worker* windowArchiveWorker()
{
    WindowArchive& w = windowArchive();
    return w.setting ? &windowWorker(w) : nullptr;
}

std::string windowArchiveName() { return windowArchive().setting ? windowArchive().database : std::string(); }

int archiveJobsPending()
{
    int downloads = 0;
    for (const auto& [job, kind] : windowArchive().jobs)
        downloads += kind == Answer::Job::Download ? 1 : 0;
    return downloads;
}

void stopWindowArchive()
{
    WindowArchive& w = windowArchive();
    w.worker.reset();
    w.jobs.clear();
    w.setting.reset();
    w.handler = nullptr;
}

} // namespace archive
