// Panels shown as popups: modal, returning at once, stacked so that the most
// recent one is removed first.
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QShortcut>
#include <vector>

#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {
namespace panel_detail {
namespace {
std::vector<int> g_popups;

// Escape asks to close a popup, as its close box does: the panel's handler
// decides (the logger settings leave as their Exit button does). A popup with
// a button of its own for Escape (the progress popup's Quit) gets that button
// instead: two owners of one key would leave Qt to call it ambiguous and do
// nothing.
void escapeCloses(QWidget* popup)
{
    if (popup->property("rtEscapeCloses").toBool())
        return;
    popup->setProperty("rtEscapeCloses", true);
    const QKeySequence escapeKey(Qt::Key_Escape);
    for (const QAbstractButton* button : popup->findChildren<QAbstractButton*>())
        if (button->shortcut() == escapeKey)
            return;
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), popup);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, popup, [popup] { popup->close(); });
}
} // namespace

void forgetPopup(int panel) { std::erase(g_popups, panel); }

} // namespace panel_detail

using namespace panel_detail;

int InstallPopup(int panel)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return -1;
    std::erase(g_popups, panel);
    // A popup appears in the middle of the window it belongs to, the most
    // recent one still shown (the main panel, or the popup under it).
    QWidget* over = nullptr;
    for (auto it = g_popups.rbegin(); it != g_popups.rend() && !over; ++it)
        if (PanelRec* under = panelRec(*it); under && under->widget->isVisible())
            over = under->widget;
    for (auto& [handle, other] : panels())
        if (!over && other.widget && other.widget != rec->widget && qobject_cast<QMainWindow*>(other.widget) &&
            other.widget->isVisible())
            over = other.widget;
    if (over) {
        const QSize size = rec->widget->size().expandedTo(rec->widget->sizeHint());
        const QPoint centre = over->frameGeometry().center();
        rec->widget->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    }
    g_popups.push_back(panel);
    escapeCloses(rec->widget);
    rec->widget->setWindowModality(Qt::ApplicationModal);
    rec->widget->show();
    rec->widget->raise();
    // The popup has the keyboard from the start, as the window system's
    // focus will give it a moment later. Its first picture then already
    // shows the focused button: drawn once, not redrawn when the focus
    // arrives while the window system is still busy with the first one.
    // (Qt 6.5 and later mark the call as deprecated in favour of asking the
    // window system, which is what happens anyway a moment later; the call
    // still works there, and warnings are errors in this build.)
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(rec->widget);
    QT_WARNING_POP
    prepareBackingStore(rec->widget);
    return 0;
}

int RemovePopup(int all)
{
    do {
        if (g_popups.empty())
            return 0;
        const int panel = g_popups.back();
        g_popups.pop_back();
        if (PanelRec* rec = panelRec(panel))
            rec->widget->hide();
    } while (all);
    return 0;
}

int topPopup() { return g_popups.empty() ? 0 : g_popups.back(); }

} // namespace rt
