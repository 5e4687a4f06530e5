#include "archive/exchange_watch.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cstring>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace archive {
namespace {

// libpq's notices and warnings ("WARNING: there is no transaction in
// progress", a lost connection) would go raw to standard error; the
// program says what failed in its own words, with the driver's reason.
void dropNotice(void*, const char*) {}

// The driver's handle, named by libpq's struct (PGconn is its typedef).
PGconn* connectionOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (std::strcmp(handle.typeName(), "PGconn*") != 0 && std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

} // namespace

ExchangeWatch::ExchangeWatch() : thread_([this] { run(); }) {}

ExchangeWatch::~ExchangeWatch()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ExchangeWatch::watch(const QSqlDatabase& db)
{
    PGconn* connection = connectionOf(db);
    if (connection == nullptr)
        return;
    PQsetNoticeProcessor(connection, dropNotice, nullptr);
    const std::lock_guard<std::mutex> lock(mutex_);
    socket_ = PQsocket(connection);
}

void ExchangeWatch::arm(int seconds)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        fired_ = false;
        until_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    changed_.notify_all();
}

void ExchangeWatch::disarm()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
}

bool ExchangeWatch::fired() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
}

void ExchangeWatch::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        const auto until = until_;
        if (changed_.wait_until(lock, until) == std::cv_status::timeout && armed_ && until_ == until) {
            // The descriptor stays libpq's: shut, not closed, so that no
            // other file can take its number while libpq still holds it.
            if (socket_ >= 0)
                ::shutdown(socket_, SHUT_RDWR);
            armed_ = false;
            fired_ = true;
        }
    }
}

} // namespace archive
