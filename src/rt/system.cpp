#include "rt/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace rt {
namespace {
std::string g_dirOverride;
std::string g_docsOverride;
} // namespace

std::string GetProjectDir()
{
    if (!g_dirOverride.empty())
        return g_dirOverride;
    return QCoreApplication::applicationDirPath().toStdString();
}

void setProjectDirOverride(const std::string& dir) { g_dirOverride = dir; }

std::string MakePathname(const std::string& dir, const std::string& file)
{
    if (dir.empty())
        return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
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
    if (!argument.empty())
        args << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

} // namespace rt
