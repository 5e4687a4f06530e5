#include "rt/background.h"

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <future>
#include <mutex>
#include <thread>

#include "rt/background_private.h"

namespace rt {
namespace {

std::mutex g_lock;
std::string g_panelFileName;
std::future<FormFile> g_panelFile;
std::thread g_warmUp;

} // namespace

FormFile readPanelFileNow(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? readFormFile(f.readAll()) : FormFile();
}

void readPanelFileInBackground(const std::string& file)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_panelFile.valid())
        return;
    g_panelFileName = file;
    g_panelFile = std::async(std::launch::async, readPanelFileNow, file);
}

bool takePanelFileReadInBackground(const std::string& file, FormFile* result)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_panelFile.valid() || g_panelFileName != file)
        return false;
    *result = g_panelFile.get();
    return true;
}

void warmUpInBackground()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_warmUp.joinable())
        return;
    g_warmUp = std::thread([] {
        // Both are safe from any thread: Qt guards its plugin loaders and
        // its font database with locks of their own.
        QImageReader::supportedImageFormats();
        QFontDatabase::families();
        // The system's time zone, read once: Qt asks for the local time of
        // the style's pictures when it first paints a group box.
        QDateTime::currentDateTime();
    });
}

void finishBackgroundWork()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_panelFile.valid())
        g_panelFile.wait();
    if (g_warmUp.joinable())
        g_warmUp.join();
}

} // namespace rt
