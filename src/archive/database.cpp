#include "archive/database.h"

#include "archive/secrets.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <cctype>

namespace archive {
namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string percentDecoded(const std::string& text)
{
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// The setting is named, not quoted: it may hold a password that must not
// reach a message or a log.
Error badValue(const std::string& reason) { return Error{Failure::BadValue, "(the Database setting)", reason}; }

const char* const kPasswordAdvice =
    "a password does not belong in the Database setting: put it in ~/.pgpass or PGPASSWORD";

// Keeps one libpq keyword: the four the driver takes apart, the rest as
// connection options. Option values go to the driver as text of their own,
// so those that could break out of it are refused.
Result<Done> takeKeyword(Database& db, const std::string& key, const std::string& value)
{
    if (key == "password" || key == "sslpassword")
        return badValue(kPasswordAdvice);
    if (key == "host")
        db.host = value;
    else if (key == "port") {
        bool ok = false;
        const int port = QString::fromStdString(value).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return badValue("port " + value + " is no port number");
        db.port = port;
    } else if (key == "dbname")
        db.dbname = value;
    else if (key == "user")
        db.user = value;
    else {
        for (const char c : key)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return badValue("\"" + key + "\" is no connection keyword");
        if (value.find_first_of(";'\\ \t\r\n") != std::string::npos)
            return badValue("the value of " + key + " holds a character the driver cannot pass on");
        db.options.emplace_back(key, value);
    }
    return Done{};
}

// libpq's keyword form: key = value pairs, a value quoted with ' and \ as its
// escape when it holds blanks.
Result<Database> parseKeywords(const std::string& text)
{
    Database db;
    db.backend = Backend::Postgres;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= text.size())
            break;
        std::string key;
        while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i])))
            key += text[i++];
        skipBlanks();
        if (i >= text.size() || text[i] != '=')
            return badValue("\"" + key + "\" has no value");
        ++i;
        skipBlanks();
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == '\'') {
                    ++i;
                    closed = true;
                    break;
                } else
                    value += text[i++];
            }
            if (!closed)
                return badValue("a quote is not closed");
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                value += text[i++];
        }
        auto kept = takeKeyword(db, key, value);
        if (!kept)
            return kept.error();
    }
    return db;
}

// postgresql://[user@][host][:port][/dbname][?key=value&...]; the host may
// be a percent-encoded socket folder (%2Fvar%2Frun%2Fpostgresql).
Result<Database> parseUri(const std::string& text, std::size_t schemeLength)
{
    Database db;
    db.backend = Backend::Postgres;
    std::string rest = text.substr(schemeLength);
    std::string query;
    if (const auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.resize(q);
    }
    std::string authority = rest;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        authority = rest.substr(0, slash);
        db.dbname = percentDecoded(rest.substr(slash + 1));
    }
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        if (userInfo.find(':') != std::string::npos)
            return badValue(kPasswordAdvice);
        db.user = percentDecoded(userInfo);
        authority = authority.substr(at + 1);
    }
    std::string host = authority;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        auto kept = takeKeyword(db, "port", authority.substr(colon + 1));
        if (!kept)
            return kept.error();
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    db.host = percentDecoded(host);
    std::size_t start = 0;
    while (start < query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
            return badValue("\"" + pair + "\" has no value");
        auto kept = takeKeyword(db, percentDecoded(pair.substr(0, eq)), percentDecoded(pair.substr(eq + 1)));
        if (!kept)
            return kept.error();
        start = end + 1;
    }
    return db;
}

const char* const kAcceptedForms =
    "it is no path of an SQLite file and no PostgreSQL address this program reads; use a path"
    " (/srv/archive.sqlite, ~/archive.sqlite, ./archive.sqlite), postgresql://user@host:port/dbname"
    " (or postgres://) or host=... port=... dbname=... user=...";

// A value that was meant as a database address but is none of the forms
// above: a scheme ("pgsql:", "postgresq://", "postgresql:/") or a login
// with a password ("root:pw@host"). Taken as a path it would make folders
// named after the address and show the password in every message.
bool looksLikeAnAddress(const std::string& text)
{
    const char first = text.front();
    if (first == '/' || first == '.' || first == '~')
        return false;
    std::size_t i = 0;
    if (std::isalpha(static_cast<unsigned char>(first))) {
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                                   text[i] == '-' || text[i] == '.'))
            ++i;
        if (i < text.size() && text[i] == ':')
            return true;
    }
    const auto at = text.find('@');
    return at != std::string::npos && text.substr(0, at).find(':') != std::string::npos;
}

std::string expandedPath(const std::string& path)
{
    if (path == "~" || path.rfind("~/", 0) == 0)
        return QDir::homePath().toStdString() + path.substr(1);
    return path;
}

} // namespace

std::string defaultArchivePath()
{
    // GenericDataLocation is $XDG_DATA_HOME when set (and absolute), else
    // ~/.local/share.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (base + "/talverion/archive.sqlite").toStdString();
}

Database Database::sqliteFile(const std::string& path)
{
    Database db;
    db.backend = Backend::Sqlite;
    db.path = path;
    return db;
}

Result<Database> Database::parse(const std::string& rawText)
{
    const std::string text = trimmed(rawText);
    if (text.empty())
        return sqliteFile(defaultArchivePath());
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        const std::string s = scheme;
        if (text.size() >= s.size() && QString::fromStdString(text.substr(0, s.size())).toLower().toStdString() == s)
            return parseUri(text, s.size());
    }
    // The keyword form: the first word is a keyword followed by '='. A path
    // with '=' in a folder name still reads as a path when it starts with
    // '/', '.' or '~'.
    const char first = text.front();
    if (first != '/' && first != '.' && first != '~') {
        const auto eq = text.find('=');
        const auto blank = text.find_first_of(" \t");
        if (eq != std::string::npos &&
            (blank == std::string::npos || eq < blank || text.find_first_not_of(" \t", blank) == eq))
            return parseKeywords(text);
    }
    if (looksLikeAnAddress(text))
        return badValue(kAcceptedForms);
    return sqliteFile(expandedPath(text));
}

std::string Database::displayName() const
{
    if (backend == Backend::Sqlite)
        return withoutSecrets(path);
    std::string name = "PostgreSQL database";
    if (!dbname.empty())
        name += " " + dbname;
    if (!host.empty() || port != 0) {
        name += " on ";
        name += host.empty() ? std::string("the local socket") : host;
        if (port != 0) {
            name += ":";
            name += std::to_string(port);
        }
    }
    if (!user.empty())
        name += " as " + user;
    return name;
}

} // namespace archive
