#include "archive/hookup.h"

#include <QObject>

#include <memory>
#include <utility>

#include "archive/worker.h"

namespace archive {

namespace {

struct WindowArchive {
    std::unique_ptr<Worker> worker;
    std::string database;
    AnswerHandler handler = nullptr;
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
    w.worker = std::make_unique<Worker>(database.value());
    QObject::connect(w.worker.get(), &Worker::added, [](quint64, MergeCounts counts) {
        Answer a;
        a.ok = true;
        a.counts = counts;
        a.database = windowArchive().database;
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    QObject::connect(w.worker.get(), &Worker::failed, [](quint64, Error error) {
        Answer a;
        a.database = windowArchive().database;
        a.error = std::move(error);
        if (windowArchive().handler)
            windowArchive().handler(a);
    });
    return Done{};
}

bool windowArchiveRunning() { return windowArchive().worker != nullptr; }

bool archiveInBackground(Download download)
{
    WindowArchive& w = windowArchive();
    if (!w.worker)
        return false;
    w.worker->add(std::move(download));
    return true;
}

int archiveJobsPending() { return windowArchive().worker ? windowArchive().worker->pending() : 0; }

void stopWindowArchive()
{
    WindowArchive& w = windowArchive();
    w.worker.reset();
    w.handler = nullptr;
}

} // namespace archive
