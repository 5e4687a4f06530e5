/*
 * Finds the folders and files the program works with and starts other programs, mostly through
 * Qt's file, path and process classes. The program's own folder is the base for looking up shipped
 * files, and two process-wide overrides can replace that folder and the documents folder. Paths
 * come in and go out as std::string and become QString just for the Qt calls. A watched launch
 * reports back through Qt signals, so its outcome needs a running event loop.
 */
#include "rt/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <unistd.h>

#include "rt/panel.h"

namespace rt {
namespace {
std::string g_dirOverride;
std::string g_docsOverride;
} // namespace

std::string GetProjectDir()
{
    if (!g_dirOverride.empty())
        return g_dirOverride;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    // Before the application object exists (the panel file is looked for
    // while it is being made): the folder of the running executable, where
    // Qt itself would look.
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2)
        .toStdString();
}

void setProjectDirOverride(const std::string& dir) { g_dirOverride = dir; }

std::string MakePathname(const std::string& dir, const std::string& file)
{
    // An empty folder must not add a slash: "a.txt" would turn into "/a.txt", a path from the
    // root.
    if (dir.empty())
        return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

std::string findDataFile(const std::string& file, const std::string& subdir)
{
    const std::string dir = GetProjectDir();
    std::string beside = MakePathname(dir, file);
    if (fileExists(beside))
        return beside;
    const std::string shared = MakePathname(MakePathname(dir, "../share/" + subdir), file);
    if (fileExists(shared))
        return QDir::cleanPath(QString::fromStdString(shared)).toStdString();
    return beside;
}

std::string userConfigDir(const std::string& name)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
        base = QDir::homePath().toStdString() + "/.config";
    return MakePathname(base, name);
}

// Creating an entry in a folder takes search permission as well as write permission, hence both
// flags.
bool dirWritable(const std::string& dir) { return !dir.empty() && ::access(dir.c_str(), W_OK | X_OK) == 0; }

bool copyFileNew(const std::string& from, const std::string& to)
{
    const QString target = QString::fromStdString(to);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy refuses an existing target, and it also fails when the folder could not be made,
    // so mkpath's own result is not needed.
    if (!QFile::copy(QString::fromStdString(from), target))
        return false;
    // The copy is the user's own file: writable, whatever the shipped one was.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    return true;
}

void setDocumentsFolderOverride(const std::string& dir) { g_docsOverride = dir; }

std::string documentsFolder()
{
    if (!g_docsOverride.empty())
        return g_docsOverride;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Documents");
    return dir.toStdString();
}

bool MakeDir(const std::string& dir) { return QDir().mkpath(QString::fromStdString(dir)); }

bool fileExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

bool LaunchExecutable(const std::string& program, const std::string& argument)
{
    QStringList args;
    // An empty argument is left out, as the program would otherwise receive one empty string.
    if (!argument.empty())
        args << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

namespace {
int g_watched = 0;
} // namespace

void LaunchExecutableWatched(const std::string& program, const std::string& argument, std::function<void()> failed)
{
    // No parent: a process object that is destroyed kills its program, and
    // the program may outlive this one.
    auto* process = new QProcess;
    process->setProgram(QString::fromStdString(program));
    if (!argument.empty())
        process->setArguments({QString::fromStdString(argument)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Counted before the start, so that a failure reported during start() finds its launch already
    // counted.
    ++g_watched;
    // Runs inside a signal of the process object itself, hence deleteLater instead of delete.
    auto ended = [process, failed = std::move(failed)](bool ok) {
        --g_watched;
        process->deleteLater();
        if (!ok && failed)
            runWhenIdle(failed);
    };
    // A crash arrives here too, as CrashExit; the error handler below therefore reacts to
    // FailedToStart alone, and each launch is counted down once.
    QObject::connect(process, &QProcess::finished, process, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    // A program that cannot be started reports no end.
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(false);
    });
    process->start();
    // The program reads end of file on its standard input instead of waiting for input that never
    // comes.
    process->closeWriteChannel();
}

int watchedLaunchesRunning() { return g_watched; }

} // namespace rt
