#include "archive/hookup.h"

#include <QObject>

#include <memory>
#include <optional>
#include <set>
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
    // The downloads handed over and not yet answered: the worker's other
    // jobs belong to the archive's windows, which answer them themselves.
    std::set<quint64> downloads;
};

WindowArchive& windowArchive()
{
    static WindowArchive archive;
    return archive;
}

// True, once, for a job that archived a download.
bool takeDownloadJob(quint64 job) { return windowArchive().downloads.erase(job) == 1; }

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
    QObject::connect(w.worker.get(), &Worker::added, [](quint64 job, MergeCounts counts) {
        if (!takeDownloadJob(job))
            return;
        Answer a;
        a.ok = true;
        a.counts = counts;
        a.database = windowArchive().database;
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    QObject::connect(w.worker.get(), &Worker::failed, [](quint64 job, Error error) {
        if (!takeDownloadJob(job))
            return;
        Answer a;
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
    w.downloads.insert(windowWorker(w).add(std::move(download)));
    return true;
}

Worker* windowArchiveWorker()
{
    WindowArchive& w = windowArchive();
    return w.setting ? &windowWorker(w) : nullptr;
}

std::string windowArchiveName() { return windowArchive().setting ? windowArchive().database : std::string(); }

int archiveJobsPending() { return static_cast<int>(windowArchive().downloads.size()); }

void stopWindowArchive()
{
    WindowArchive& w = windowArchive();
    w.worker.reset();
    w.downloads.clear();
    w.setting.reset();
    w.handler = nullptr;
}

} // namespace archive
