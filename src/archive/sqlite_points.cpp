#include "archive/sqlite_points.h"

#include <QSqlDriver>
#include <QVariant>

#include <cstring>
#include <sqlite3.h>

namespace archive {

namespace {

// Qt SQL's handle of the connection: the sqlite3 the driver opened.
sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

SqliteFailure failure(sqlite3* handle, int code)
{
    return {code == SQLITE_BUSY || code == SQLITE_LOCKED, sqlite3_errmsg(handle)};
}

} // namespace

std::optional<SqliteFailure> readSqlitePoints(const QSqlDatabase& db, const std::string& sql,
                                              const std::vector<std::int64_t>& values, std::vector<StoredPoint>& points)
{
    sqlite3* handle = handleOf(db);
    if (handle == nullptr)
        return SqliteFailure{false, "no SQLite connection"};
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK)
        return failure(handle, code);
    for (std::size_t i = 0; i < values.size() && code == SQLITE_OK; ++i)
        code = sqlite3_bind_int64(statement, static_cast<int>(i + 1), values[i]);
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(statement);
        if (code != SQLITE_ROW)
            break;
        StoredPoint p;
        p.clock = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 0));
        p.utc = sqlite3_column_int64(statement, 1);
        p.temperature = sqlite3_column_double(statement, 2);
        p.co2 = sqlite3_column_double(statement, 3);
        p.humidity = sqlite3_column_double(statement, 4);
        p.unit = sqlite3_column_int(statement, 5) == 1 ? 'F' : 'C';
        p.downloadId = sqlite3_column_int64(statement, 6);
        points.push_back(p);
    }
    std::optional<SqliteFailure> failed;
    if (code != SQLITE_DONE)
        failed = failure(handle, code);
    sqlite3_finalize(statement);
    return failed;
}

} // namespace archive
