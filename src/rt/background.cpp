#include "rt/background.h"

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

// The X11 platform plugin and the input-method plugin that the application
// object loads for a window on an X display; none when it will load others,
// or load them from elsewhere.
std::vector<std::string> pluginsToPreload()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if ((platform && *platform && std::strncmp(platform, "xcb", 3) != 0) || !display || !*display ||
        std::getenv("QT_PLUGIN_PATH"))
        return {};
    const std::string dir = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    std::vector<std::string> plugins = {dir + "/platforms/libqxcb.so"};
    const char* inputMethod = std::getenv("QT_IM_MODULE");
    if (!inputMethod || !*inputMethod || std::strcmp(inputMethod, "compose") == 0)
        plugins.push_back(dir + "/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
    return plugins;
}

} // namespace

void beginBackgroundStartUp(const std::string& panelFile)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_panelFile.valid())
        return;
    g_panelFileName = panelFile;
    g_panelFile = std::async(std::launch::async, [plugins = pluginsToPreload(), panelFile] {
        // Loaded (and their symbols bound) here, the plugins are found
        // loaded when the application object asks for them. The handles are
        // kept: Qt never unloads these plugins either.
        for (const std::string& plugin : plugins)
            dlopen(plugin.c_str(), RTLD_LAZY | RTLD_LOCAL);
        return readPanelFileNow(panelFile);
    });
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
        // All are safe from any thread: Qt guards its font database and its
        // plugin loaders with locks of their own. In the order the panel
        // asks for them: the first text box needs the fonts, the menu bar
        // (made after the window's inside) its image plugins.
        QFontDatabase::families();
        // The desktop's own font and its fixed-pitch one: finding a font
        // fills in the styles of its family, once for every thread.
        for (const QFont& f : {QFontDatabase::systemFont(QFontDatabase::GeneralFont),
                               QFontDatabase::systemFont(QFontDatabase::FixedFont)})
            QFontInfo(f).family();
        QImageReader::supportedImageFormats();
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
