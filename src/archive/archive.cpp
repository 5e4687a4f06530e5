#include "archive/archive.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <optional>

#include "archive/local_time.h"
#include "archive/schema.h"

namespace archive {
namespace {

// A reading at or above this is 10000 plus the logger's error code.
constexpr double kErrorFloor = 10000.0;

// Rows per multi-row INSERT into the staging table: a few hundred keep
// PostgreSQL's round trips few and stay far below either back-end's limit
// of bound values.
constexpr int kBatchRows = 250;

// The key space of the program's advisory locks on PostgreSQL ("TLV").
constexpr int kLockSpace = 0x544c56;

// A reading that is no number at all is kept as the record file writes it:
// the error point E00.
double kept(double value) { return std::isnan(value) ? kErrorFloor : value; }

char unitLetter(char unit) { return unit == 'F' || unit == 'f' ? 'F' : 'C'; }

// A hash that is the same in every process (Qt's is seeded per process), for
// the lock that serializes the merges of one logger across PCs.
int stableHash(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h & 0x7fffffffu);
}

QString q(const std::string& text) { return QString::fromStdString(text); }

// The first line of a driver's message: PostgreSQL adds hints and context on
// further lines.
std::string firstLine(const QString& text)
{
    const QString line = text.section('\n', 0, 0).trimmed();
    return line.toStdString();
}

} // namespace

struct Archive::Connection {
    Database database;
    Options options;
    QString name;
    QSqlDatabase db;
    bool stagingReady = false;
    bool inTransaction = false;

    ~Connection()
    {
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    bool sqlite() const { return database.backend == Backend::Sqlite; }

    Error error(Failure failure, const std::string& reason) const
    {
        return Error{failure, database.displayName(), reason};
    }

    // Sorts a driver's error into the reasons a user can act on.
    Error error(const QSqlError& e) const
    {
        const std::string reason = firstLine(e.databaseText().isEmpty() ? e.text() : e.databaseText());
        const QString code = e.nativeErrorCode();
        if (sqlite()) {
            bool ok = false;
            const int primary = code.toInt(&ok) & 0xff;
            if (!ok)
                return error(Failure::Other, reason);
            switch (primary) {
            case 5: // SQLITE_BUSY
            case 6: // SQLITE_LOCKED
                return error(Failure::Locked, reason);
            case 13: // SQLITE_FULL
                return error(Failure::DiskFull, reason);
            case 8: // SQLITE_READONLY
            case 3: // SQLITE_PERM
                return error(Failure::ReadOnly, reason);
            case 26: // SQLITE_NOTADB
            case 11: // SQLITE_CORRUPT
                return error(Failure::NotADatabase, reason);
            case 14: // SQLITE_CANTOPEN
                return error(Failure::Unreachable, reason);
            default: return error(Failure::Other, reason);
            }
        }
        // PostgreSQL: the SQLSTATE, by class where the class says enough.
        if (code == "53100")
            return error(Failure::DiskFull, reason);
        if (code == "25006" || code == "42501")
            return error(Failure::ReadOnly, reason);
        if (code == "55P03" || code == "40P01" || code == "57014")
            return error(Failure::Locked, reason);
        if (code.startsWith("08") || code.startsWith("57P") || code.startsWith("53"))
            return error(Failure::Unreachable, reason);
        if (code.startsWith("28") || code == "3D000")
            return error(Failure::Refused, reason);
        if (code.isEmpty() && !db.isOpen())
            return error(Failure::Unreachable, reason);
        if (code.isEmpty() && (reason.find("server closed the connection") != std::string::npos ||
                               reason.find("no connection to the server") != std::string::npos))
            return error(Failure::Unreachable, reason);
        return error(Failure::Other, reason);
    }

    // A failed statement ends its transaction at once: PostgreSQL takes no
    // further statement in it, not even the freeing of the prepared ones.
    Error failed(const QSqlError& e)
    {
        Error sorted = error(e);
        if (inTransaction) {
            inTransaction = false;
            QSqlQuery rollback(db);
            rollback.exec("ROLLBACK");
        }
        return sorted;
    }

    // A statement without values (the schema, pragmas, transaction control).
    std::optional<Error> exec(const QString& sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql))
            return failed(query.lastError());
        return std::nullopt;
    }

    void rollback()
    {
        if (inTransaction) {
            inTransaction = false;
            exec("ROLLBACK");
        }
    }

    // A statement with bound values; the query is left on its result.
    std::optional<Error> run(QSqlQuery& query, const QString& sql, const QVariantList& values)
    {
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            return failed(query.lastError());
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            return failed(query.lastError());
        return std::nullopt;
    }

    // One value of a one-row query.
    Result<QVariant> value(const QString& sql, const QVariantList& values)
    {
        QSqlQuery query(db);
        if (auto e = run(query, sql, values))
            return *e;
        return query.next() ? query.value(0) : QVariant();
    }

    std::optional<Error> begin()
    {
        // SQLite: take the write lock at once, so that two writers queue on
        // the busy time-out instead of one failing when it upgrades its read.
        if (auto e = exec(sqlite() ? "BEGIN IMMEDIATE" : "BEGIN"))
            return e;
        inTransaction = true;
        if (sqlite())
            return std::nullopt;
        const int seconds = std::max(1, options.busyTimeoutMs / 1000);
        return exec(QString("SET LOCAL lock_timeout = '%1s'").arg(seconds));
    }

    Result<bool> schemaExists()
    {
        auto found = value(sqlite() ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"
                                    : "SELECT COUNT(*) FROM information_schema.tables"
                                      " WHERE table_schema = current_schema() AND table_name = ?",
                           {QString("archive_meta")});
        if (!found)
            return found.error();
        return found.value().toLongLong() > 0;
    }

    // Refuses an archive that a newer program wrote, before anything is written.
    std::optional<Error> checkVersion()
    {
        auto version = value("SELECT value FROM archive_meta WHERE name = ?", {QString("schema_version")});
        if (!version)
            return version.error();
        const int found = version.value().toString().toInt();
        if (found > kSchemaVersion)
            return error(Failure::NewerSchema, "schema version " + std::to_string(found) + "; this program knows " +
                                                   std::to_string(kSchemaVersion));
        if (found < 1)
            return error(Failure::NotADatabase, "no schema version in archive_meta");
        return std::nullopt;
    }

    std::optional<Error> createSchema()
    {
        if (auto e = begin())
            return e;
        auto undo = [this] { rollback(); };
        if (!sqlite()) {
            // Two PCs that start on an empty database at once: one creates.
            if (auto e = exec(QString("SELECT pg_advisory_xact_lock(%1, 0)").arg(kLockSpace))) {
                undo();
                return e;
            }
        }
        auto exists = schemaExists();
        if (!exists) {
            undo();
            return exists.error();
        }
        if (!exists.value()) {
            for (const std::string& statement : schemaStatements(database.backend)) {
                if (auto e = exec(q(statement))) {
                    undo();
                    return e;
                }
            }
            QSqlQuery query(db);
            if (auto e = run(query, "INSERT INTO archive_meta (name, value) VALUES (?, ?)",
                             {QString("schema_version"), QString::number(kSchemaVersion)})) {
                undo();
                return e;
            }
        }
        if (auto e = exec("COMMIT"))
            return e;
        inTransaction = false;
        return std::nullopt;
    }

    std::optional<Error> prepareSqlite()
    {
        QSqlQuery query(db);
        // A text file or a damaged one fails here, before anything is written.
        if (!query.exec("SELECT COUNT(*) FROM sqlite_master"))
            return error(query.lastError());
        query.finish();
        for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA temp_store = MEMORY"}) {
            if (auto e = exec(pragma))
                return e;
        }
        if (options.sizeLimitBytes > 0) {
            auto pageSize = value("PRAGMA page_size", {});
            if (!pageSize)
                return pageSize.error();
            const qint64 pages =
                std::max<qint64>(1, options.sizeLimitBytes / std::max(1LL, pageSize.value().toLongLong()));
            if (auto e = exec(QString("PRAGMA max_page_count = %1").arg(pages)))
                return e;
        }
        return std::nullopt;
    }

    std::optional<Error> useWal()
    {
        // Two programs at once: readers do not wait for a writer, and a
        // writer waits (busy time-out) for the other. The synchronous level
        // makes every commit reach the disk before the user is told.
        QSqlQuery query(db);
        if (!query.exec("PRAGMA journal_mode = WAL"))
            return error(query.lastError());
        query.finish();
        return exec("PRAGMA synchronous = FULL");
    }

    // The logger that a download of this ID belongs to: the one whose
    // current ID it is.
    Result<std::optional<qint64>> currentLogger(const std::string& id)
    {
        auto key = value("SELECT l.logger_key FROM logger l WHERE l.merged_into IS NULL"
                         " AND l.logger_key IN (SELECT logger_key FROM logger_name WHERE name = ?)"
                         " AND ? = (SELECT n.name FROM logger_name n WHERE n.logger_key = l.logger_key"
                         " ORDER BY n.since_utc DESC LIMIT 1) ORDER BY l.logger_key LIMIT 1",
                         {q(id), q(id)});
        if (!key)
            return key.error();
        if (key.value().isNull())
            return std::optional<qint64>();
        return std::optional<qint64>(key.value().toLongLong());
    }

    // A logger for reading: by its current ID, else by an ID it carried before.
    Result<qint64> loggerNamed(const std::string& id)
    {
        auto current = currentLogger(id);
        if (!current)
            return current.error();
        if (current.value())
            return *current.value();
        auto earlier = value("SELECT l.logger_key FROM logger l JOIN logger_name n ON n.logger_key = l.logger_key"
                             " WHERE n.name = ? AND l.merged_into IS NULL ORDER BY n.since_utc DESC LIMIT 1",
                             {q(id)});
        if (!earlier)
            return earlier.error();
        if (earlier.value().isNull())
            return error(Failure::NotFound, "no logger with the ID " + id);
        return earlier.value().toLongLong();
    }

    Result<qint64> createLogger(const Download& d, qint64 since)
    {
        auto key = value("INSERT INTO logger (device_name, created_utc) VALUES (?, ?) RETURNING logger_key",
                         {q(d.deviceName), since});
        if (!key)
            return key.error();
        const qint64 logger = key.value().toLongLong();
        QSqlQuery query(db);
        if (auto e = run(query, "INSERT INTO logger_name (logger_key, name, since_utc, how) VALUES (?, ?, ?, ?)",
                         {logger, q(d.loggerId), since, QString("first seen")}))
            return *e;
        return logger;
    }
};

namespace {

// A download's points in the order of their clock, the first of each time
// for the merge, and what repeats a time within the download itself.
struct Sorted {
    std::vector<std::pair<int, Point>> staged; // point number (from 1) and point
    std::vector<std::pair<int, Point>> repeatsDiffering;
    int repeatsSame = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

bool sameValues(const Point& a, const Point& b)
{
    return a.temperature == b.temperature && a.co2 == b.co2 && a.humidity == b.humidity;
}

Sorted sortPoints(const std::vector<Point>& points)
{
    std::vector<std::pair<int, Point>> all;
    all.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Point p = points[i];
        p.temperature = kept(p.temperature);
        p.co2 = kept(p.co2);
        p.humidity = kept(p.humidity);
        all.emplace_back(static_cast<int>(i + 1), p);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.second.clock < b.second.clock; });
    Sorted s;
    s.staged.reserve(all.size());
    for (const auto& entry : all) {
        if (!s.staged.empty() && s.staged.back().second.clock == entry.second.clock) {
            if (sameValues(s.staged.back().second, entry.second))
                ++s.repeatsSame;
            else
                s.repeatsDiffering.push_back(entry);
            continue;
        }
        s.staged.push_back(entry);
    }
    if (!s.staged.empty()) {
        s.first = s.staged.front().second.clock;
        s.last = s.staged.back().second.clock;
    }
    return s;
}

// The channels of the summaries: the value in the summary's unit and the
// column that tells an error point.
struct ChannelSql {
    Channel channel;
    const char* value;
    const char* column;
};
constexpr ChannelSql kChannels[] = {
    {Channel::Temperature, "CASE WHEN unit = 'F' THEN (temperature - 32) * 5 / 9 ELSE temperature END", "temperature"},
    {Channel::Co2, "co2", "co2"},
    {Channel::Humidity, "humidity", "humidity"},
};

StoredPoint storedPoint(const QSqlQuery& query)
{
    StoredPoint p;
    p.clock = static_cast<std::uint32_t>(query.value(0).toLongLong());
    p.utc = query.value(1).toLongLong();
    p.temperature = query.value(2).toDouble();
    p.co2 = query.value(3).toDouble();
    p.humidity = query.value(4).toDouble();
    const QString unit = query.value(5).toString();
    p.unit = unit.isEmpty() ? 'C' : unit.at(0).toLatin1();
    p.intervalSeconds = query.value(6).toInt();
    p.downloadId = query.value(7).toLongLong();
    return p;
}

std::atomic<unsigned> connectionSerial{0};

} // namespace

Result<Archive> Archive::open(const Database& database, const Options& options)
{
    auto c = std::make_unique<Connection>();
    c->database = database;
    c->options = options;
    c->name = QString("talverion-archive-%1").arg(connectionSerial++);
    const bool sqlite = database.backend == Backend::Sqlite;
    const char* driver = sqlite ? "QSQLITE" : "QPSQL";
    if (!QSqlDatabase::isDriverAvailable(driver))
        return c->error(Failure::Other, std::string("the Qt SQL driver ") + driver + " is missing (Debian package " +
                                            (sqlite ? "libqt6sql6-sqlite" : "libqt6sql6-psql") + ")");
    c->db = QSqlDatabase::addDatabase(driver, c->name);
    if (sqlite) {
        const QFileInfo file(q(database.path));
        if (!QDir().mkpath(file.absolutePath()))
            return c->error(Failure::Unreachable, "cannot create the folder " + file.absolutePath().toStdString());
        c->db.setDatabaseName(file.absoluteFilePath());
        c->db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, options.busyTimeoutMs)));
    } else {
        c->db.setHostName(q(database.host));
        if (database.port > 0)
            c->db.setPort(database.port);
        c->db.setDatabaseName(q(database.dbname));
        c->db.setUserName(q(database.user));
        // The driver joins these with blanks after its own keywords; a
        // server that does not answer is given up after ten seconds unless
        // the setting says otherwise.
        QStringList opts;
        bool timeout = false;
        for (const auto& [key, value] : database.options) {
            opts << q(key) + "=" + q(value);
            timeout |= key == "connect_timeout";
        }
        if (!timeout)
            opts << "connect_timeout=10";
        opts << "application_name=TALVERION";
        c->db.setConnectOptions(opts.join(';'));
    }
    if (!c->db.open()) {
        const QSqlError e = c->db.lastError();
        if (sqlite)
            return c->error(e);
        // No SQLSTATE on a failed connection: sort by libpq's words.
        const std::string reason = firstLine(e.databaseText().isEmpty() ? e.text() : e.databaseText());
        const bool refused = reason.find("authentication") != std::string::npos ||
                             reason.find("password") != std::string::npos || reason.find("role") != std::string::npos ||
                             reason.find("permission") != std::string::npos ||
                             reason.find("does not exist") != std::string::npos;
        return c->error(refused ? Failure::Refused : Failure::Unreachable, reason);
    }
    if (sqlite) {
        if (auto e = c->prepareSqlite())
            return *e;
    }
    auto exists = c->schemaExists();
    if (!exists)
        return exists.error();
    if (exists.value()) {
        if (auto e = c->checkVersion())
            return *e;
    }
    if (sqlite) {
        if (auto e = c->useWal())
            return *e;
    }
    if (!exists.value()) {
        if (auto e = c->createSchema())
            return *e;
        if (auto e = c->checkVersion())
            return *e;
    }
    return Archive(std::move(c));
}

Archive::Archive(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

const Database& Archive::database() const { return c_->database; }

// The merge inside its transaction. Its queries are gone when it returns,
// so that a rollback finds no statement of the failed transaction left.
Result<MergeCounts> Archive::merge(Connection& c, const Download& d)
{
    const Sorted sorted = sortPoints(d.points);
    const QString unit(QChar(unitLetter(d.unit)));
    const qint64 downloadedAt = d.downloadedAt != 0 ? d.downloadedAt : static_cast<qint64>(std::time(nullptr));
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());

    if (auto e = c.checkVersion())
        return *e;
    if (!c.sqlite()) {
        // One merge of a logger at a time across every PC of the team, so
        // that the counts of new, held and conflicting points are exact.
        QSqlQuery lock(c.db);
        if (auto e = c.run(lock, "SELECT pg_advisory_xact_lock(?, ?)", {kLockSpace, stableHash(d.loggerId)}))
            return *e;
    }
    auto current = c.currentLogger(d.loggerId);
    if (!current)
        return current.error();
    qint64 logger = 0;
    if (current.value())
        logger = *current.value();
    else {
        const qint64 since =
            sorted.staged.empty() ? downloadedAt : std::min<qint64>(downloadedAt, utcOfClock(sorted.first));
        auto created = c.createLogger(d, since);
        if (!created)
            return created.error();
        logger = created.value();
    }

    const QVariant first = sorted.staged.empty() ? QVariant() : QVariant(qint64(sorted.first));
    const QVariant last = sorted.staged.empty() ? QVariant() : QVariant(qint64(sorted.last));
    auto downloadKey = c.value(
        "INSERT INTO download (logger_key, logger_id, device_name, device_number, origin, source, downloaded_utc,"
        " pc_zone, first_clock, last_clock, interval_s, unit, points, added, held, conflicting)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0) RETURNING download_key",
        {logger, q(d.loggerId), q(d.deviceName), d.deviceNumber,
         QString(d.origin == Origin::Download ? "download" : "import"), q(d.source), downloadedAt, zone, first, last,
         d.intervalSeconds, unit, static_cast<int>(d.points.size())});
    if (!downloadKey)
        return downloadKey.error();
    const qint64 download = downloadKey.value().toLongLong();

    if (!c.stagingReady) {
        if (auto e = c.exec(q(stagingStatement(c.database.backend))))
            return *e;
    }
    if (auto e = c.exec("DELETE FROM incoming"))
        return *e;

    // The points into the staging table, a few hundred rows a statement.
    Instants instants;
    QSqlQuery batch(c.db);
    int preparedRows = 0;
    for (std::size_t start = 0; start < sorted.staged.size(); start += kBatchRows) {
        const int rows = static_cast<int>(std::min<std::size_t>(kBatchRows, sorted.staged.size() - start));
        if (rows != preparedRows) {
            QString sql = "INSERT INTO incoming (point_no, logger_clock, utc, temperature, co2, humidity) VALUES ";
            for (int r = 0; r < rows; ++r)
                sql += r ? ",(?,?,?,?,?,?)" : "(?,?,?,?,?,?)";
            if (!batch.prepare(sql))
                return c.failed(batch.lastError());
            preparedRows = rows;
        }
        for (int r = 0; r < rows; ++r) {
            const auto& [number, p] = sorted.staged[start + static_cast<std::size_t>(r)];
            const int at = r * 6;
            batch.bindValue(at, number);
            batch.bindValue(at + 1, qint64(p.clock));
            batch.bindValue(at + 2, qint64(instants.utc(p.clock)));
            batch.bindValue(at + 3, p.temperature);
            batch.bindValue(at + 4, p.co2);
            batch.bindValue(at + 5, p.humidity);
        }
        if (!batch.exec())
            return c.failed(batch.lastError());
    }
    batch.finish();

    MergeCounts counts;
    counts.downloadId = download;
    counts.loggerKey = logger;
    // Held times with other values: the stored reading stays, the new one is
    // kept apart with this download. Written as EXISTS so that both
    // back-ends walk the download's points and look each up by its key,
    // never the archive's readings.
    QSqlQuery step(c.db);
    if (auto e =
            c.run(step,
                  "INSERT INTO conflict (download_key, point_no, logger_clock, utc, temperature, co2, humidity, unit)"
                  " SELECT CAST(? AS BIGINT), i.point_no, i.logger_clock, i.utc, i.temperature, i.co2, i.humidity,"
                  " CAST(? AS CHAR(1)) FROM incoming i WHERE EXISTS (SELECT 1 FROM reading r WHERE r.logger_key = ?"
                  " AND r.logger_clock = i.logger_clock AND (r.temperature <> i.temperature OR r.co2 <> i.co2"
                  " OR r.humidity <> i.humidity OR r.unit <> ?))",
                  {download, unit, logger, unit}))
        return *e;
    counts.conflicting = step.numRowsAffected();
    // New times. The lock taken above makes the key check exact; the unique
    // key is what guarantees one reading per (logger, time) all the same.
    if (auto e =
            c.run(step,
                  "INSERT INTO reading (logger_key, logger_clock, utc, temperature, co2, humidity, unit, download_key)"
                  " SELECT CAST(? AS BIGINT), i.logger_clock, i.utc, i.temperature, i.co2, i.humidity,"
                  " CAST(? AS CHAR(1)), CAST(? AS BIGINT) FROM incoming i WHERE NOT EXISTS (SELECT 1 FROM reading r"
                  " WHERE r.logger_key = ? AND r.logger_clock = i.logger_clock)"
                  " ON CONFLICT (logger_key, logger_clock) DO NOTHING",
                  {logger, unit, download, logger}))
        return *e;
    counts.added = step.numRowsAffected();
    // A time repeated within the download with other values is a conflict too.
    for (const auto& [number, p] : sorted.repeatsDiffering) {
        if (auto e =
                c.run(step,
                      "INSERT INTO conflict (download_key, point_no, logger_clock, utc, temperature, co2, humidity,"
                      " unit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {download, number, qint64(p.clock), qint64(utcOfClock(p.clock)), p.temperature, p.co2, p.humidity,
                       unit}))
            return *e;
        ++counts.conflicting;
    }
    counts.held = static_cast<int>(sorted.staged.size()) - counts.added -
                  (counts.conflicting - static_cast<int>(sorted.repeatsDiffering.size())) + sorted.repeatsSame;

    // The summaries of every day the new points touch, made again from the
    // readings, so that they always agree with them.
    if (counts.added > 0) {
        const qint64 from = qint64(sorted.first) / 86400 * 86400;
        const qint64 to = qint64(sorted.last) / 86400 * 86400 + 86400;
        if (auto e = c.run(step, "DELETE FROM summary WHERE logger_key = ? AND start_clock >= ? AND start_clock < ?",
                           {logger, from, to}))
            return *e;
        for (const Span span : {Span::Hour, Span::Day}) {
            const QString seconds = QString::number(static_cast<int>(span));
            for (const ChannelSql& channel : kChannels) {
                const QString sql =
                    QString("INSERT INTO summary (logger_key, span_s, start_clock, channel, value_min, value_max,"
                            " value_sum, value_count) SELECT CAST(? AS BIGINT), %1, bucket, %2, MIN(v), MAX(v), SUM(v),"
                            " COUNT(*) FROM (SELECT logger_clock / %1 * %1 AS bucket, %3 AS v FROM reading"
                            " WHERE logger_key = ? AND logger_clock >= ? AND logger_clock < ? AND %4 < 10000) s"
                            " GROUP BY bucket")
                        .arg(seconds)
                        .arg(static_cast<int>(channel.channel))
                        .arg(channel.value, channel.column);
                if (auto e = c.run(step, sql, {logger, logger, from, to}))
                    return *e;
            }
        }
    }

    if (auto e = c.run(step, "UPDATE download SET added = ?, held = ?, conflicting = ? WHERE download_key = ?",
                       {counts.added, counts.held, counts.conflicting, download}))
        return *e;
    step.finish();
    if (c.sqlite()) {
        if (auto e = c.exec("DELETE FROM incoming"))
            return *e;
    }
    return counts;
}

Result<MergeCounts> Archive::add(const Download& d)
{
    Connection& c = *c_;
    if (auto e = c.begin())
        return *e;
    auto counts = merge(c, d);
    if (counts) {
        if (auto e = c.exec("COMMIT"))
            counts = *e;
        else
            c.inTransaction = false;
    }
    if (!counts) {
        // Whatever failed leaves the archive as it was.
        c.rollback();
        return counts;
    }
    // The staging table now exists for good on this connection.
    c.stagingReady = true;
    return counts;
}

Result<std::vector<LoggerInfo>> Archive::loggers()
{
    Connection& c = *c_;
    std::vector<LoggerInfo> list;
    QSqlQuery query(c.db);
    if (auto e = c.run(query,
                       "SELECT l.logger_key, l.device_name,"
                       " (SELECT COUNT(*) FROM download d WHERE d.logger_key = l.logger_key),"
                       " (SELECT MIN(logger_clock) FROM reading r WHERE r.logger_key = l.logger_key),"
                       " (SELECT MAX(logger_clock) FROM reading r WHERE r.logger_key = l.logger_key),"
                       " (SELECT COUNT(*) FROM reading r WHERE r.logger_key = l.logger_key)"
                       " FROM logger l WHERE l.merged_into IS NULL ORDER BY l.logger_key",
                       {}))
        return *e;
    while (query.next()) {
        LoggerInfo info;
        info.key = query.value(0).toLongLong();
        info.deviceName = query.value(1).toString().toStdString();
        info.downloads = query.value(2).toLongLong();
        info.firstClock = static_cast<std::uint32_t>(query.value(3).toLongLong());
        info.lastClock = static_cast<std::uint32_t>(query.value(4).toLongLong());
        info.points = query.value(5).toLongLong();
        list.push_back(info);
    }
    if (auto e = c.run(query, "SELECT logger_key, name FROM logger_name ORDER BY logger_key, since_utc", {}))
        return *e;
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        const std::string name = query.value(1).toString().toStdString();
        for (LoggerInfo& info : list) {
            if (info.key != key)
                continue;
            if (!info.id.empty() && info.id != name)
                info.earlierIds.push_back(info.id);
            info.id = name;
        }
    }
    // A gap: a spacing above one and a half times the interval that the
    // later point was recorded at.
    if (auto e = c.run(query,
                       "SELECT logger_key, COUNT(*), MAX(step) FROM (SELECT r.logger_key, r.logger_clock -"
                       " LAG(r.logger_clock) OVER (PARTITION BY r.logger_key ORDER BY r.logger_clock) AS step,"
                       " d.interval_s FROM reading r JOIN download d ON d.download_key = r.download_key) s"
                       " WHERE s.interval_s > 0 AND s.step * 2 > s.interval_s * 3 GROUP BY logger_key",
                       {}))
        return *e;
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        for (LoggerInfo& info : list) {
            if (info.key == key) {
                info.gaps = query.value(1).toLongLong();
                info.longestGapSeconds = query.value(2).toLongLong();
            }
        }
    }
    return list;
}

Result<std::vector<LoggerInfo>> Archive::loggerRanges()
{
    Connection& c = *c_;
    std::vector<LoggerInfo> list;
    QSqlQuery query(c.db);
    if (auto e = c.run(query,
                       "SELECT l.logger_key, l.device_name,"
                       " (SELECT COUNT(*) FROM download d WHERE d.logger_key = l.logger_key),"
                       " (SELECT MIN(logger_clock) FROM reading r WHERE r.logger_key = l.logger_key),"
                       " (SELECT MAX(logger_clock) FROM reading r WHERE r.logger_key = l.logger_key),"
                       " (SELECT COALESCE(SUM(d.added), 0) FROM download d WHERE d.logger_key = l.logger_key)"
                       " FROM logger l WHERE l.merged_into IS NULL ORDER BY l.logger_key",
                       {}))
        return *e;
    while (query.next()) {
        LoggerInfo info;
        info.key = query.value(0).toLongLong();
        info.deviceName = query.value(1).toString().toStdString();
        info.downloads = query.value(2).toLongLong();
        info.firstClock = static_cast<std::uint32_t>(query.value(3).toLongLong());
        info.lastClock = static_cast<std::uint32_t>(query.value(4).toLongLong());
        info.points = query.value(5).toLongLong();
        list.push_back(info);
    }
    if (auto e = c.run(query, "SELECT logger_key, name FROM logger_name ORDER BY logger_key, since_utc", {}))
        return *e;
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        const std::string name = query.value(1).toString().toStdString();
        for (LoggerInfo& info : list) {
            if (info.key != key)
                continue;
            if (!info.id.empty() && info.id != name)
                info.earlierIds.push_back(info.id);
            info.id = name;
        }
    }
    return list;
}

Result<std::vector<StoredPoint>> Archive::readings(const ReadingQuery& rq)
{
    Connection& c = *c_;
    auto logger = c.loggerNamed(rq.loggerId);
    if (!logger)
        return logger.error();
    const QString select = "SELECT r.logger_clock, r.utc, r.temperature, r.co2, r.humidity, r.unit, d.interval_s,"
                           " r.download_key FROM reading r JOIN download d ON d.download_key = r.download_key"
                           " WHERE r.logger_key = ? AND r.logger_clock >= ? AND r.logger_clock <= ?";
    QSqlQuery query(c.db);
    QVariantList values{logger.value(), qint64(rq.from), qint64(rq.to)};
    std::optional<Error> e;
    if (rq.last > 0) {
        values << rq.last;
        e = c.run(query, select + " ORDER BY r.logger_clock DESC LIMIT ?", values);
    } else
        e = c.run(query, select + " ORDER BY r.logger_clock", values);
    if (e)
        return *e;
    std::vector<StoredPoint> points;
    while (query.next())
        points.push_back(storedPoint(query));
    if (rq.last > 0)
        std::reverse(points.begin(), points.end());
    return points;
}

Result<std::int64_t> Archive::countReadings(const ReadingQuery& rq)
{
    Connection& c = *c_;
    auto logger = c.loggerNamed(rq.loggerId);
    if (!logger)
        return logger.error();
    auto n = c.value("SELECT COUNT(*) FROM reading WHERE logger_key = ? AND logger_clock >= ? AND logger_clock <= ?",
                     {logger.value(), qint64(rq.from), qint64(rq.to)});
    if (!n)
        return n.error();
    const std::int64_t count = n.value().toLongLong();
    return rq.last > 0 ? std::min<std::int64_t>(count, rq.last) : count;
}

Result<std::vector<StoredPoint>> Archive::conflicts(std::int64_t downloadId)
{
    Connection& c = *c_;
    QSqlQuery query(c.db);
    if (auto e = c.run(query,
                       "SELECT k.logger_clock, k.utc, k.temperature, k.co2, k.humidity, k.unit, d.interval_s,"
                       " k.download_key FROM conflict k JOIN download d ON d.download_key = k.download_key"
                       " WHERE k.download_key = ? ORDER BY k.logger_clock, k.point_no",
                       {qint64(downloadId)}))
        return *e;
    std::vector<StoredPoint> points;
    while (query.next())
        points.push_back(storedPoint(query));
    return points;
}

Result<std::vector<Summary>> Archive::summaries(const SummaryQuery& sq)
{
    Connection& c = *c_;
    auto logger = c.loggerNamed(sq.loggerId);
    if (!logger)
        return logger.error();
    QSqlQuery query(c.db);
    if (auto e = c.run(query,
                       "SELECT start_clock, channel, value_min, value_max, value_sum, value_count FROM summary"
                       " WHERE logger_key = ? AND span_s = ? AND start_clock >= ? AND start_clock <= ?"
                       " ORDER BY start_clock, channel",
                       {logger.value(), static_cast<int>(sq.span), qint64(sq.from), qint64(sq.to)}))
        return *e;
    std::vector<Summary> rows;
    while (query.next()) {
        Summary s;
        s.start = static_cast<std::uint32_t>(query.value(0).toLongLong());
        s.channel = static_cast<Channel>(query.value(1).toInt());
        s.min = query.value(2).toDouble();
        s.max = query.value(3).toDouble();
        s.sum = query.value(4).toDouble();
        s.count = query.value(5).toLongLong();
        rows.push_back(s);
    }
    return rows;
}

} // namespace archive
