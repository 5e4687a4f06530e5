// Which archive to use, from the text of the Database setting (local.ini,
// [Archive] Database, or --archive-db):
//
//   (empty)                             the default SQLite file,
//                                       $XDG_DATA_HOME/talverion/archive.sqlite
//   /path/to/file.sqlite, ~/x.sqlite    another SQLite file
//   postgresql://user@host:port/dbname  a PostgreSQL database (also postgres://)
//   host=... port=... dbname=... user=...  the same in libpq's keyword form
//
// Any other value that looks like an address (a scheme such as "pgsql:",
// or "user:password@host") is refused with the forms above, never taken as
// a path. A password is refused in every form: libpq finds it in ~/.pgpass or
// PGPASSWORD, or the server trusts the user by peer authentication, so the
// settings file never holds a secret.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "archive/result.h"

namespace archive {

enum class Backend { Sqlite, Postgres };

struct Database {
    Backend backend = Backend::Sqlite;
    std::string path; // SQLite: the file

    // PostgreSQL: what libpq is given; empty fields are left to libpq's own
    // defaults (PGHOST, PGPORT, PGUSER, PGDATABASE, the Unix socket).
    std::string host;
    int port = 0;
    std::string dbname;
    std::string user;
    std::vector<std::pair<std::string, std::string>> options; // sslmode, connect_timeout, ...

    // Reads the setting's text; an error names what is wrong with it.
    static Result<Database> parse(const std::string& text);
    static Database sqliteFile(const std::string& path);

    // How messages name the archive: the file's path, or
    // "PostgreSQL database D on H:P as U" (only what was given).
    std::string displayName() const;
};

// $XDG_DATA_HOME/talverion/archive.sqlite, by default
// ~/.local/share/talverion/archive.sqlite.
std::string defaultArchivePath();

} // namespace archive
