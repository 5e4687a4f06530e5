#include "archive/background_reads.h"

#include <QObject>

#include <map>
#include <memory>
#include <utility>

#include "archive/worker.h"

namespace archive {

namespace {

struct Reads {
    std::string setting;
    std::unique_ptr<Worker> worker;
    // The callbacks of the jobs not yet answered, by job number.
    std::map<quint64, LoggersRead> loggers;
    std::map<quint64, ReadingsRead> readings;
};

Reads& reads()
{
    static Reads r;
    return r;
}

// Takes the callback of a job out of its map: an answer is delivered once,
// and a callback that asks for the next read finds the maps consistent.
template <class Callback>
Callback take(std::map<quint64, Callback>& map, quint64 job)
{
    auto it = map.find(job);
    if (it == map.end())
        return {};
    Callback callback = std::move(it->second);
    map.erase(it);
    return callback;
}

// The worker for the archive of `setting`, made (or made again for another
// archive) with its answers led to the callbacks; null with the reason in
// *error when the setting cannot be used.
Worker* workerFor(const std::string& setting, Error* error)
{
    Reads& r = reads();
    if (r.worker && r.setting == setting)
        return r.worker.get();
    Result<Database> database = Database::parse(setting);
    if (!database) {
        *error = database.error();
        return nullptr;
    }
    stopBackgroundReads();
    r.setting = setting;
    // Reads only: an archive that is not there is not made, and one that
    // the user may only read is read.
    Options readOnly;
    readOnly.access = Access::Read;
    r.worker = std::make_unique<Worker>(database.value(), readOnly);
    Worker* w = r.worker.get();
    QObject::connect(w, &Worker::loggersListed, w, [](quint64 job, LoggerList list) {
        if (LoggersRead done = take(reads().loggers, job))
            done(std::move(list));
    });
    // A year of readings is tens of megabytes: taken by reference, and copied
    // once, into the answer.
    QObject::connect(w, &Worker::readingsRead, w, [](quint64 job, const PointList& points) {
        if (ReadingsRead done = take(reads().readings, job))
            done(points);
    });
    QObject::connect(w, &Worker::failed, w, [](quint64 job, const Error& e) {
        // No archive there yet holds no logger: the window says so in its
        // own words, as of an archive that is empty.
        if (LoggersRead done = take(reads().loggers, job)) {
            if (e.failure == Failure::NoArchive)
                done(LoggerList{});
            else
                done(e);
        } else if (ReadingsRead doneReading = take(reads().readings, job))
            doneReading(e);
    });
    return w;
}

} // namespace

void listLoggersInBackground(const std::string& setting, LoggersRead done)
{
    Error error;
    Worker* w = workerFor(setting, &error);
    if (!w) {
        done(error);
        return;
    }
    reads().loggers[w->listLoggers()] = std::move(done);
}

void readReadingsInBackground(const std::string& setting, ReadingQuery query, ReadingsRead done)
{
    Error error;
    Worker* w = workerFor(setting, &error);
    if (!w) {
        done(error);
        return;
    }
    reads().readings[w->readings(std::move(query))] = std::move(done);
}

int backgroundReadsPending()
{
    const Reads& r = reads();
    return static_cast<int>(r.loggers.size() + r.readings.size());
}

void stopBackgroundReads()
{
    Reads& r = reads();
    r.loggers.clear();
    r.readings.clear();
    r.worker.reset();
    r.setting.clear();
}

} // namespace archive
