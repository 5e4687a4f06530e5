// The event loop and the rule that no handler runs inside another: a box that
// a handler opens runs the event loop while the user reads it, and neither a
// timer tick nor serial input may then enter a second handler.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <deque>

#include "rt/background.h"
#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {
namespace panel_detail {
namespace {

bool g_running = false;
int g_depth = 0;
std::deque<std::function<void()>> g_deferred;

void drainDeferred()
{
    while (g_depth == 0 && !g_deferred.empty()) {
        auto fn = std::move(g_deferred.front());
        g_deferred.pop_front();
        ++g_depth;
        fn();
        --g_depth;
    }
}

} // namespace

// Every handler runs through here: one at a time, never inside another.
void dispatch(const std::function<void()>& fn)
{
    ++g_depth;
    fn();
    --g_depth;
    if (g_depth == 0 && !g_deferred.empty())
        QTimer::singleShot(0, [] { drainDeferred(); });
}

bool handlerRunning() { return g_depth != 0; }

} // namespace panel_detail

using namespace panel_detail;

int InitRunTime(int& argc, char** argv)
{
    if (!QApplication::instance())
        new QApplication(argc, argv);
    // The logger's wire texts, the record files and the shown numbers always
    // use a decimal point, whatever language the user's desktop is set to.
    std::setlocale(LC_NUMERIC, "C");
    return QApplication::instance() ? 1 : 0;
}

void SetApplicationIdentity(const std::string& desktopFileName, const std::string& iconName,
                            const std::string& iconFile)
{
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopFileName));
    // The file first: looking the name up in the desktop's icon theme reads
    // the theme's index files at every start, for the same picture.
    QIcon icon(QString::fromLocal8Bit(iconFile.c_str()));
    if (icon.availableSizes().isEmpty())
        icon = QIcon::fromTheme(QString::fromStdString(iconName));
    QApplication::setWindowIcon(icon);
}

// Once the first shown panel is on screen and the event queue has run dry,
// "idle" goes to standard output and the event loop ends as if the user had
// quit: start-up measurements time the program up to that line.
void reportIdleWhenShown()
{
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (auto& [handle, rec] : panels()) {
            QWindow* win = rec.widget ? rec.widget->windowHandle() : nullptr;
            if (win && win->isExposed()) {
                poll->deleteLater();
                poll->stop();
                QTimer::singleShot(0, [] {
                    std::fputs("idle\n", stdout);
                    std::fflush(stdout);
                    QApplication::exit(0);
                });
                return;
            }
        }
    });
    poll->start(1);
}

int RunUserInterface()
{
    finishBackgroundWork();
    g_running = true;
    const int code = QApplication::exec();
    g_running = false;
    return code;
}

void QuitUserInterface(int code)
{
    if (g_running)
        QApplication::exit(code);
}

void runWhenIdle(std::function<void()> fn)
{
    if (g_depth == 0)
        dispatch(fn);
    else
        g_deferred.push_back(std::move(fn));
}

} // namespace rt
