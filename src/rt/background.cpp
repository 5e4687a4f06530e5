#include "rt/background.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "rt/background_private.h"

namespace rt {
namespace {

std::mutex g_lock;
std::thread g_worker;
std::string g_panelFileName;
std::future<FormFile> g_panelFile;
// Set once the application object exists: true to go on with the work that
// needs it, false when the program ends first.
std::promise<bool> g_appMade;
bool g_appMadeSet = false;

} // namespace

FormFile readPanelFileNow(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? readFormFile(f.readAll()) : FormFile();
}

namespace {

// The plugins that the application object and the style load for a window
// on an X display: the X11 platform plugin, the input-method plugin and the
// image-format plugins. None when the application object will load other
// ones, or load them from elsewhere.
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
    // Qt loads every image-format plugin before it reads the style's own
    // pictures, whatever their format.
    const QString formats = QString::fromStdString(dir + "/imageformats");
    // (No name filter: QDir would compile it as a regular expression.)
    for (const QString& name : QDir(formats).entryList(QDir::Files))
        if (name.endsWith(QLatin1String(".so")))
            plugins.push_back((formats + QLatin1Char('/') + name).toStdString());
    return plugins;
}

// What the first window asks Qt for, loaded before it asks. All of it is safe
// from any thread: Qt guards its font database and its plugin loaders with
// locks of their own. In the order the panel asks for them: the first text
// box needs the fonts, the menu bar (made after the window's inside) the
// image plugins, the first group box the local time zone.
void warmUpForTheFirstWindow()
{
    QFontDatabase::families();
    // The desktop's own font and its fixed-pitch one: finding a font fills in
    // the styles of its family, once for every thread.
    for (const QFont& f :
         {QFontDatabase::systemFont(QFontDatabase::GeneralFont), QFontDatabase::systemFont(QFontDatabase::FixedFont)})
        QFontInfo(f).family();
    QImageReader::supportedImageFormats();
    QDateTime::currentDateTime();
}

// A text field's pointer shape: the X cursor library, which the X11 plugin
// opens when a window first shows such a shape, asks the X server about two
// of its extensions once per display, each a round trip. Asked here, the
// answers are waiting when the window is shown. (Qt makes Xlib safe for
// threads, and the library guards its per-display data itself.) Nothing
// is done on any other platform: it has no X11 display.
void warmUpPointerShapes()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    void* cursors = display ? dlopen("libXcursor.so.1", RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!cursors)
        return;
    if (auto* defaultSize = reinterpret_cast<int (*)(Display*)>(dlsym(cursors, "XcursorGetDefaultSize")))
        defaultSize(display);
    int firstEvent = 0, firstError = 0;
    if (auto* fixes = reinterpret_cast<int (*)(Display*, int*, int*)>(dlsym(cursors, "XFixesQueryExtension")))
        fixes(display, &firstEvent, &firstError);
}

void work(const std::vector<std::string>& plugins, const std::string& panelFile, std::promise<FormFile> parsed,
          std::future<bool> appMade)
{
    // Loaded (and their symbols bound) here, the plugins are found loaded
    // when the application object asks for them. The handles are kept: Qt
    // never unloads these plugins either.
    for (const std::string& plugin : plugins)
        dlopen(plugin.c_str(), RTLD_LAZY | RTLD_LOCAL);
    // The font configuration (the system's many small files), read once for
    // the process here rather than when the first text box is made. The
    // library is the one Qt's font database uses.
    if (!plugins.empty())
        if (auto* fcInit = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit")))
            fcInit();
    parsed.set_value(readPanelFileNow(panelFile));
    if (!appMade.get())
        return;
    warmUpForTheFirstWindow();
    warmUpPointerShapes();
}

// The event thread takes the thread back before it first waits for events
// (the loop, or a box at start-up), and Qt can end the process only from
// there. Should the process end some other way while the thread still runs,
// it is taken back at least before this file's own objects go.
struct JoinAtExit {
    ~JoinAtExit() { finishBackgroundWork(); }
} g_joinAtExit;

} // namespace

void beginBackgroundStartUp(const std::string& panelFile)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_worker.joinable())
        return;
    g_panelFileName = panelFile;
    std::promise<FormFile> parsed;
    g_panelFile = parsed.get_future();
    g_worker = std::thread(work, pluginsToPreload(), panelFile, std::move(parsed), g_appMade.get_future());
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
    if (g_worker.joinable() && !std::exchange(g_appMadeSet, true))
        g_appMade.set_value(true);
}

void finishBackgroundWork()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_worker.joinable())
        return;
    if (!std::exchange(g_appMadeSet, true))
        g_appMade.set_value(false);
    g_worker.join();
}

} // namespace rt
