// What the parts of the panel layer share: the table of loaded panels and the
// one way every handler is run. Not for the program: it uses rt/panel.h.
#pragma once

#include <QAction>
#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace rt {
struct FormNode;
}

namespace rt::panel_detail {

struct PanelRec {
    int resourceId = 0;
    QPointer<QWidget> widget;
    std::map<int, QPointer<QWidget>> ctrls;
    std::map<int, QPointer<QAction>> menus;
    std::vector<QPointer<QTimer>> timers;
    // The form of a panel not built yet: it is built on its first use.
    std::shared_ptr<const FormNode> pendingForm;
};

// Loaded panels by handle.
std::map<int, PanelRec>& panels();
// The panel behind a handle, or nullptr when there is none (any more). A
// panel loaded but not built yet is built here.
PanelRec* panelRec(int panel);

// Makes the pixel buffer of a window just shown at once, at its size, while
// the window system has little to do: made when the first expose arrives, a
// second window's buffer waits until the window system has taken in the
// first window's whole picture.
void prepareBackingStore(QWidget* w);

// The frame the window system puts around a window (an estimate before it
// is first shown, where the window system draws one), and a window's
// rectangle, frame included, moved and shrunk into a free area of a screen.
QMargins windowFrame(const QWidget* w);
void fitIntoArea(QWidget* w, const QRect& inside, const QRect& free);

// Runs a handler: one at a time, never inside another. Whatever waits for
// the running handler (runWhenIdle) follows once it has returned.
void dispatch(const std::function<void()>& fn);
// True while a handler runs (a box it opened may be running the event loop).
bool handlerRunning();

// A discarded panel leaves the popup stack.
void forgetPopup(int panel);

inline QColor toColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

} // namespace rt::panel_detail
