#include "rt/windows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "rt/panel_private.h"

namespace rt {

using namespace panel_detail;

namespace {

int g_mainPanel = 0;
WindowPlaces g_places;
const char* const kPlaced = "rtPlaced";

QScreen* mainScreen()
{
    const QWidget* main = panelWidget(g_mainPanel);
    QScreen* s = main ? main->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

std::string nameOf(const QWidget* w)
{
    return g_places.nameOf ? g_places.nameOf(w->metaObject()->className()) : std::string();
}

// The screen whose free area holds the most of a rectangle; none when it
// lies on no screen.
QScreen* screenHolding(const QRect& r)
{
    QScreen* best = nullptr;
    long long most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        const long long area = static_cast<long long>(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best;
}

// A panel of the panel file is placed by the panel layer (a popup in the
// middle of the window it belongs to): here it is only kept on the screen.
bool isPanel(const QWidget* w)
{
    for (const auto& [handle, rec] : panels())
        if (rec.widget == w)
            return true;
    return false;
}

// A window shown for the first time: at its kept place, or centred on the
// main window's screen when it has no parent to be centred over (a dialog
// with one is centred over it by Qt, a popup panel by the panel layer);
// then moved and shrunk into the free area of that screen.
void place(QWidget* w)
{
    w->setProperty(kPlaced, true);
    const std::string name = nameOf(w);
    PanelPlace kept;
    if (!name.empty() && g_places.saved)
        kept = g_places.saved(name).value_or(PanelPlace{});
    QScreen* screen = mainScreen();
    QRect inside = w->geometry();
    if (kept.width > 0 && kept.height > 0) {
        const QRect wanted(kept.left, kept.top, kept.width, kept.height);
        if (QScreen* holding = screenHolding(wanted)) {
            screen = holding;
            inside = wanted;
        } else {
            inside.setSize(wanted.size());
            inside.moveCenter(screen->availableGeometry().center());
        }
    } else if (!w->parentWidget() && !isPanel(w)) {
        inside.moveCenter(screen->availableGeometry().center());
    }
    fitIntoArea(w, inside, screen->availableGeometry());
}

void keep(QWidget* w)
{
    const std::string name = nameOf(w);
    if (name.empty() || !g_places.keep || !w->property(kPlaced).toBool())
        return;
    const QRect r = w->isMaximized() ? w->normalGeometry() : w->geometry();
    g_places.keep(name, PanelPlace{r.left(), r.top(), r.width(), r.height(), false});
}

bool keptHere(const QWidget* w)
{
    if (!w->isWindow() || w == panelWidget(g_mainPanel))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class WindowKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        const QEvent::Type type = ev->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!keptHere(w))
            return false;
        if (type == QEvent::Hide)
            keep(w);
        else if (!w->property(kPlaced).toBool() || isPanel(w))
            place(w); // a popup panel is placed anew each time it is shown
        return false;
    }
};

} // namespace

void keepWindowsOnScreen(int mainPanel, WindowPlaces places)
{
    g_mainPanel = mainPanel;
    g_places = std::move(places);
    static WindowKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new WindowKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

void keepOpenWindowPlaces()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && keptHere(w))
            keep(w);
}

} // namespace rt
