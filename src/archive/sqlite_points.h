// A range of readings read from SQLite's own statement on the connection
// that Qt SQL opened: a year is half a million rows, and Qt SQL hands each
// value over as a QVariant, which costs more than SQLite's reading of it.
#pragma once

#include <QSqlDatabase>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/types.h"

namespace archive {

struct SqliteFailure {
    bool busy = false; // another connection holds the database
    std::string message;
};

// The rows of `sql`, whose ? are bound to `values` in order and whose
// columns are the clock value, the UTC instant, temperature, CO2, humidity,
// the unit as 1 for Fahrenheit and 0 for Celsius, and the download's key,
// appended to `points` (their intervals left as they are). `db` is an open
// QSQLITE connection of this thread.
std::optional<SqliteFailure> readSqlitePoints(const QSqlDatabase& db, const std::string& sql,
                                              const std::vector<std::int64_t>& values,
                                              std::vector<StoredPoint>& points);

} // namespace archive
