/*
 * Builds windows from the forms in a panel file and connects their widgets, timers and menu items
 * to the program's callbacks, so that the program deals only in integer handles and ids. The
 * handler table and the id tables must be registered before a panel is loaded, because loading
 * resolves names through them and keeps the resulting widget pointers in a record per handle. Qt
 * signals reach the callbacks through one dispatch function that counts running handlers, and work
 * that must not interrupt a handler waits in a queue until that count is back to zero. The shared
 * state carries no lock, so it belongs to the GUI thread.
 */
#include "rt/panel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QUiLoader>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <QWindow>
#include <deque>
#include <map>
#include <qcustomplot.h>
#include <vector>

#include "rt/graph_bind.h"

namespace rt {
namespace {

// The widgets belong to Qt's parent tree, not to this record. Guarded pointers turn null when Qt
// deletes an object, so lookups give null instead of a dangling pointer.
struct PanelRec {
    int resourceId = 0;
    QPointer<QWidget> widget;
    std::map<int, QPointer<QWidget>> ctrls;
    std::map<int, QPointer<QAction>> menus;
    std::vector<QPointer<QTimer>> timers;
};

std::map<int, PanelRec> g_panels;
// Handles count up from 1 and are not reused, so an old handle cannot come to mean a newer panel,
// and 0 stays free to mean "none".
int g_nextHandle = 1;
std::vector<Handler> g_handlers;
// Keyed by resource number; the first table of the pair holds controls, the second menu items.
std::map<int, std::pair<std::vector<IdName>, std::vector<IdName>>> g_ids;
// Ordered from the bottom popup to the top one; a panel appears at most once, since installing it
// removes its earlier entry first.
std::vector<int> g_popups;
bool g_timersEnabled = true;
bool g_running = false;
// How many dispatched handlers are on the call stack; 0 means idle. Ticks, close and resize events
// and runWhenIdle test it before they start a handler.
int g_depth = 0;
std::deque<std::function<void()>> g_deferred;

// Runs queued work in order of arrival. The count is raised around each call, so a runWhenIdle
// made from inside joins the queue instead of nesting: with A and B waiting, and A adding C, the
// order is A, B, C.
void drainDeferred()
{
    while (g_depth == 0 && !g_deferred.empty()) {
        // The entry is taken out before it runs, because the call may itself append to the queue.
        auto fn = std::move(g_deferred.front());
        g_deferred.pop_front();
        ++g_depth;
        fn();
        --g_depth;
    }
}

// Every handler runs through here: one at a time, never inside another.
void dispatch(const std::function<void()>& fn)
{
    ++g_depth;
    fn();
    --g_depth;
    // Draining is left to a zero timer, so the waiting work starts from the event loop and not on
    // the stack of the signal that has just been handled.
    if (g_depth == 0 && !g_deferred.empty())
        QTimer::singleShot(0, [] { drainDeferred(); });
}

// The result points into g_handlers and is good only until the table is set again; LoadPanel
// copies the callback out of it at once. The first entry with a matching name wins.
const Handler* findHandler(const QString& name)
{
    for (const Handler& h : g_handlers)
        if (name == QLatin1String(h.name))
            return &h;
    return nullptr;
}

// Gives null both for an unknown handle and for a record whose widget Qt has already destroyed, so
// callers need only one test.
PanelRec* panelRec(int panel)
{
    auto it = g_panels.find(panel);
    return it == g_panels.end() || !it->second.widget ? nullptr : &it->second;
}

// Takes 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Bits above the lowest 24 are ignored.
QColor toColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

class Loader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className == QLatin1String("QCustomPlot")) {
            QWidget* w = createGraphWidget(parent);
            // The ids are resolved by object name after loading, so a graph without its name could
            // not be found.
            w->setObjectName(name);
            return w;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// Close and resize of a top-level panel become panel events. The close box
// never closes a panel by itself: its handler decides.
class PanelFilter : public QObject {
public:
    // The filter is a child of the panel it watches and is deleted with it. The callback may be
    // null, for a form that names none.
    PanelFilter(int panel, PanelCallback cb, QObject* parent)
        : QObject(parent), panel_(panel), cb_(cb) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj != parent())
            return false;
        if (ev->type() == QEvent::Close) {
            // The event is both refused and consumed, so the window stays open even when there is
            // no callback. A close that arrives while a handler runs is dropped, not queued.
            ev->ignore();
            if (cb_) {
                if (g_depth == 0)
                    dispatch([this] { cb_(panel_, EVENT_CLOSE, nullptr, 0, 0); });
            }
            return true;
        }
        // Only resizes that happen while no handler runs are reported; one caused by a handler's
        // own call is not. The event is passed on so that the widget still lays itself out.
        if (ev->type() == QEvent::Resize && cb_ && g_depth == 0)
            dispatch([this] { cb_(panel_, EVENT_PANEL_SIZE, nullptr, 0, 0); });
        return false;
    }

private:
    int panel_;
    PanelCallback cb_;
};

// Chooses the signals by widget type and returns false for a type it has no events for, which
// LoadPanel treats as a failed load. The callback must not be null; LoadPanel checks that first.
bool bindControl(int panel, int ctrlId, QWidget* w, CtrlCallback cb)
{
    auto emitEvent = [panel, ctrlId, cb](int event, int d1, int d2) {
        dispatch([=] { cb(panel, ctrlId, event, nullptr, d1, d2); });
    };
    // A timer is a placeholder widget in the form, recognised by this property, so it is tested
    // before the real widget types. The interval is in milliseconds. The timer is only created
    // here; LoadPanel starts it once the whole panel is bound.
    if (w->property("timerInterval").isValid()) {
        auto* timer = new QTimer(w);
        timer->setInterval(w->property("timerInterval").toInt());
        QObject::connect(timer, &QTimer::timeout, w, [panel, ctrlId, cb] {
            // A tick that falls while a handler runs (a box is open) is
            // skipped: ticks are a clock, not a queue.
            if (g_depth == 0)
                dispatch([=] { cb(panel, ctrlId, EVENT_TIMER_TICK, nullptr, 0, 0); });
        });
        g_panels[panel].timers.push_back(timer);
        w->hide();
        return true;
    }
    if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
        bindGraphEvents(plot, emitEvent);
        return true;
    }
    // Covers push buttons, check boxes and radio buttons alike. The clicked signal comes from the
    // user's action and not from setChecked, so setting a state in code raises no event.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, w, [emitEvent] { emitEvent(EVENT_COMMIT, 0, 0); });
        return true;
    }
    // Each change of value is reported as it happens; the commit follows when Enter is pressed or
    // the field loses focus.
    if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        QObject::connect(spin, &QSpinBox::valueChanged, w, [emitEvent] { emitEvent(EVENT_VAL_CHANGED, 0, 0); });
        QObject::connect(spin, &QSpinBox::editingFinished, w, [emitEvent] { emitEvent(EVENT_COMMIT, 0, 0); });
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        QObject::connect(list, &QListWidget::currentRowChanged, w, [emitEvent](int row) {
            // Row -1 means that no row is current any more, for example after the list was
            // emptied, and is not a choice by the user.
            if (row >= 0)
                emitEvent(EVENT_COMMIT, 0, 0);
        });
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(edit, &QLineEdit::editingFinished, w, [emitEvent] { emitEvent(EVENT_COMMIT, 0, 0); });
        return true;
    }
    return false;
}

// Returns 0 for a name that is not in the table, so 0 cannot serve as a real id.
int idOf(const std::vector<IdName>& table, const QString& name)
{
    for (const IdName& e : table)
        if (name == QLatin1String(e.objectName))
            return e.id;
    return 0;
}

// Undoes a half-finished load. Deleting the form also deletes its child timers and event filter.
// LoadPanel's reference to the record is invalid afterwards, so it has to return straight away
// with the code given here.
int failLoad(QWidget* w, int panel, int code)
{
    g_panels.erase(panel);
    delete w;
    return code;
}

} // namespace

// QApplication keeps a reference to argc, so the caller's variable must live as long as the
// application. The locale is set after the object is created because on Unix that constructor
// adopts the user's locale and would overwrite an earlier setting.
int InitRunTime(int& argc, char** argv)
{
    if (!QApplication::instance())
        new QApplication(argc, argv);
    // The logger's wire texts, the record files and the shown numbers always
    // use a decimal point, whatever language the user's desktop is set to.
    std::setlocale(LC_NUMERIC, "C");
    return QApplication::instance() ? 1 : 0;
}

void setHandlerTable(std::span<const Handler> table) { g_handlers.assign(table.begin(), table.end()); }

// Replaces both tables for this resource number. Panels already loaded are not affected, since
// they hold their own maps from id to widget.
void setPanelIds(int resourceId, std::span<const IdName> controls, std::span<const IdName> menuItems)
{
    g_ids[resourceId] = {std::vector<IdName>(controls.begin(), controls.end()),
                         std::vector<IdName>(menuItems.begin(), menuItems.end())};
}

namespace {
// The panel file is read and parsed once for the three panels it holds.
const QDomDocument* panelFileDocument(const std::string& file)
{
    static std::string cachedName;
    static QDomDocument cached;
    static bool cachedOk = false;
    // Only the file asked for last is kept. A failed read is remembered too, so asking again for
    // the same name does not read the disk a second time. The returned document changes as soon as
    // another name is asked for.
    if (cachedName != file) {
        cachedName = file;
        cached = QDomDocument();
        QFile f(QString::fromStdString(file));
        cachedOk = f.open(QIODevice::ReadOnly) && cached.setContent(&f);
    }
    return cachedOk ? &cached : nullptr;
}

// The loader expects a complete document on a device, so the form's element is copied into a
// document of its own and turned back into text. The caller owns the returned widget, which has no
// parent; null means that the loader rejected the form.
QWidget* buildForm(const QDomElement& form)
{
    QByteArray uiText;
    {
        QDomDocument uiDoc;
        uiDoc.appendChild(uiDoc.importNode(form, true));
        // An indent of -1 adds no white space to the output.
        uiText = uiDoc.toByteArray(-1);
    }
    // The buffer works directly on uiText, which therefore has to outlive it.
    QBuffer buffer(&uiText);
    buffer.open(QIODevice::ReadOnly);
    // The panel file uses only Qt's own widgets and the graph, which the
    // loader creates itself. Designer plugins (Qt Quick among them), which
    // the loader looks for under the library paths when it is made, would
    // only cost start-up time and memory.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    Loader loader;
    loader.clearPluginPaths();
    // The paths are restored as soon as the loader exists, because Qt uses them for its other
    // plugins too.
    QCoreApplication::setLibraryPaths(libraryPaths);
    return loader.load(&buffer, nullptr);
}
} // namespace

// Returns -1 for a missing file, -2 for one that cannot be opened or parsed, -3 when no form has
// this resource number, -4 when the form cannot be built, -5 when a registered object name is
// absent, and -6 when a callback cannot be bound. Each load builds a new widget with a new handle,
// even for the same resource.
int LoadPanel(int /*parent*/, const std::string& file, int resourceId)
{
    const QDomDocument* doc = panelFileDocument(file);
    if (!doc)
        return QFile::exists(QString::fromStdString(file)) ? -2 : -1;
    QDomElement form;
    for (QDomElement p = doc->documentElement().firstChildElement(QStringLiteral("panel")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("panel"))) {
        // The first panel with this number is used. If it has no ui element, the form stays null
        // and the load ends with -3.
        if (p.attribute(QStringLiteral("resource")).toInt() == resourceId) {
            form = p.firstChildElement(QStringLiteral("ui"));
            break;
        }
    }
    if (form.isNull())
        return -3;
    QWidget* w = buildForm(form);
    if (!w)
        return -4;

    const int handle = g_nextHandle++;
    // The record has to exist before binding, because bindControl adds timers to it by handle. The
    // reference stays valid meanwhile, as inserting into a std::map does not move its elements.
    PanelRec& rec = g_panels[handle];
    rec.resourceId = resourceId;
    rec.widget = w;
    const auto& ids = g_ids[resourceId];
    // Every registered id must have its widget; the menu loop below applies the same rule to
    // actions.
    for (const IdName& c : ids.first) {
        QWidget* child = w->findChild<QWidget*>(QLatin1String(c.objectName));
        if (!child)
            return failLoad(w, handle, -5);
        rec.ctrls[c.id] = child;
    }
    for (const IdName& m : ids.second) {
        QAction* a = w->findChild<QAction*>(QLatin1String(m.objectName));
        if (!a)
            return failLoad(w, handle, -5);
        rec.menus[m.id] = a;
    }

    // Bind handlers by name; an unknown name or a handler of the wrong kind
    // makes the panel file unusable.
    PanelCallback panelCb = nullptr;
    const QVariant formCb = w->property("callback");
    if (formCb.isValid()) {
        const Handler* h = findHandler(formCb.toString());
        if (!h || !h->panel)
            return failLoad(w, handle, -6);
        panelCb = h->panel;
    }
    // Installed even without a callback, so that the close box is held back on such a panel too.
    w->installEventFilter(new PanelFilter(handle, panelCb, w));

    for (QWidget* child : w->findChildren<QWidget*>()) {
        const QVariant cb = child->property("callback");
        if (!cb.isValid())
            continue;
        const Handler* h = findHandler(cb.toString());
        const int ctrlId = idOf(ids.first, child->objectName());
        // A control that names a callback must also have a registered id, since the handler is
        // told about it by that id. Controls without a callback are skipped above but can still be
        // reached by id.
        if (!h || !h->control || ctrlId == 0 || !bindControl(handle, ctrlId, child, h->control))
            return failLoad(w, handle, -6);
    }
    for (QAction* a : w->findChildren<QAction*>()) {
        const QVariant cb = a->property("callback");
        if (!cb.isValid())
            continue;
        const Handler* h = findHandler(cb.toString());
        const int item = idOf(ids.second, a->objectName());
        if (!h || !h->menu || item == 0)
            return failLoad(w, handle, -6);
        MenuCallback fn = h->menu;
        QObject::connect(a, &QAction::triggered, a, [handle, item, fn] {
            // The panel handle is passed twice because it also serves as the menu bar handle.
            dispatch([=] { fn(handle, item, nullptr, handle); });
        });
    }

    if (!qobject_cast<QMainWindow*>(w))
        w->setWindowFlag(Qt::Dialog);
    // Timers start only after the last step that can fail. They run from loading onwards, whether
    // or not the panel is shown.
    if (g_timersEnabled)
        for (auto& t : rec.timers)
            t->start();
    return handle;
}

int DisplayPanel(int panel)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return -1;
    rec->widget->show();
    return 0;
}

// The widget is deleted at once, together with its controls, actions and timers, so pointers
// obtained earlier from ctrlWidget or menuAction are invalid afterwards. The handle leaves the
// popup stack first, so that topPopup cannot return a panel that is gone.
int DiscardPanel(int panel)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return -1;
    std::erase(g_popups, panel);
    delete rec->widget.data();
    g_panels.erase(panel);
    return 0;
}

int InstallPopup(int panel)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return -1;
    // Installing a popup that is already up moves it to the top instead of listing it twice.
    std::erase(g_popups, panel);
    // A popup appears in the middle of the window it belongs to, the most
    // recent one still shown (the main panel, or the popup under it).
    QWidget* over = nullptr;
    for (auto it = g_popups.rbegin(); it != g_popups.rend() && !over; ++it)
        if (PanelRec* under = panelRec(*it); under && under->widget->isVisible())
            over = under->widget;
    // Reached with no window chosen only when no other popup is visible; then a visible main
    // window is used, but never the popup itself.
    for (auto& [handle, other] : g_panels)
        if (!over && other.widget && other.widget != rec->widget && qobject_cast<QMainWindow*>(other.widget) &&
            other.widget->isVisible())
            over = other.widget;
    if (over) {
        // Before its first show a panel may be smaller than its contents need, so the larger of
        // size and hint is used in each direction. With the centre at (800, 450) and a size of 400
        // by 300, the panel goes to (600, 300).
        const QSize size = rec->widget->size().expandedTo(rec->widget->sizeHint());
        const QPoint centre = over->frameGeometry().center();
        rec->widget->move(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    }
    g_popups.push_back(panel);
    // Qt applies a change of modality only when a window is shown, so this has to come before
    // show.
    rec->widget->setWindowModality(Qt::ApplicationModal);
    rec->widget->show();
    rec->widget->raise();
    return 0;
}

// Popups are hidden, not deleted, so their handles stay valid and can be installed again. With all
// at 0 the loop body runs once; otherwise it repeats until the stack is empty, and an empty stack
// is no error.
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

namespace {
// For start-up measurements: with TALVERION_REPORT_IDLE set, the program
// prints "idle" once its first shown panel is on screen and the event queue
// has run dry, and then ends as if Exit had been chosen.
void reportIdleWhenShown()
{
    if (!std::getenv("TALVERION_REPORT_IDLE"))
        return;
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (auto& [handle, rec] : g_panels) {
            // The native window exists only after the panel has been shown, and it counts only
            // once the window system reports it as exposed.
            QWindow* win = rec.widget ? rec.widget->windowHandle() : nullptr;
            if (win && win->isExposed()) {
                poll->deleteLater();
                poll->stop();
                // The zero timer lets events that are already waiting go first. The flush matters
                // when standard output is a pipe, where the text would otherwise stay in the
                // buffer.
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
} // namespace

int RunUserInterface()
{
    reportIdleWhenShown();
    g_running = true;
    const int code = QApplication::exec();
    g_running = false;
    return code;
}

// Does nothing unless RunUserInterface is active, so a quit requested before the loop starts is
// not remembered.
void QuitUserInterface(int code)
{
    if (g_running)
        QApplication::exit(code);
}


// The flag also decides whether panels loaded later start their timers. Enabling a timer that is
// already running restarts its interval from zero.
void setTimersEnabled(bool enabled)
{
    g_timersEnabled = enabled;
    for (auto& [handle, rec] : g_panels)
        for (auto& t : rec.timers)
            if (t)
                enabled ? t->start() : t->stop();
}

QWidget* panelWidget(int panel)
{
    PanelRec* rec = panelRec(panel);
    return rec ? rec->widget.data() : nullptr;
}

// Gives null for an unknown panel, an unknown id or a destroyed widget. The control functions
// below rely on this: setters then do nothing, and getters return an empty or zero value.
QWidget* ctrlWidget(int panel, int ctrl)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return nullptr;
    auto it = rec->ctrls.find(ctrl);
    return it == rec->ctrls.end() ? nullptr : it->second.data();
}

QAction* menuAction(int menuBar, int item)
{
    PanelRec* rec = panelRec(menuBar);
    if (!rec)
        return nullptr;
    auto it = rec->menus.find(item);
    return it == rec->menus.end() ? nullptr : it->second.data();
}

void SetCtrlText(int panel, int ctrl, const std::string& text)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker block(e);
        e->setText(t);
        // Shows the beginning of a text that is longer than the field.
        e->setCursorPosition(0);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
    }
}

std::string GetCtrlText(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        t = e->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        t = p->toPlainText();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        t = b->text();
    else if (auto* list = qobject_cast<QListWidget*>(w))
        t = list->currentItem() ? list->currentItem()->text() : QString();
    return t.toStdString();
}

void SetCtrlInt(int panel, int ctrl, int value)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    // Signals are held back so that a value set by the program does not come back as a change or
    // commit event. The blocker accepts a null widget.
    const QSignalBlocker block(w);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(value != 0);
    else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // A list is set by the number stored with each item, not by row: with items numbered 10,
        // 20 and 30, the value 20 selects row 1. If no item matches, the selection stays as it
        // was.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == value)
                list->setCurrentRow(i);
    } else if (w)
        SetCtrlText(panel, ctrl, std::to_string(value));
}

int GetCtrlInt(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked() ? 1 : 0;
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
    // Other controls are read through their text; text that is not a whole number gives 0.
    return QString::fromStdString(GetCtrlText(panel, ctrl)).toInt();
}

void AppendCtrlText(int panel, int ctrl, const std::string& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(ctrlWidget(panel, ctrl))) {
        // Insertion happens at the cursor, which the user may have moved, and would replace
        // selected text. No line break is added, so the caller supplies its own.
        p->moveCursor(QTextCursor::End);
        p->insertPlainText(QString::fromStdString(text));
    } else {
        SetCtrlText(panel, ctrl, GetCtrlText(panel, ctrl) + text);
    }
}

void ResetTextBox(int panel, int ctrl, const std::string& text) { SetCtrlText(panel, ctrl, text); }

void SetCtrlTextColor(int panel, int ctrl, int rgb)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!w)
        return;
    QPalette pal = w->palette();
    // Widget types draw their text with different palette roles: labels use WindowText, input
    // fields Text and buttons ButtonText. Setting all three avoids a case for each type.
    pal.setColor(QPalette::WindowText, toColor(rgb));
    pal.setColor(QPalette::Text, toColor(rgb));
    pal.setColor(QPalette::ButtonText, toColor(rgb));
    w->setPalette(pal);
    // Keeps the number for GetCtrlTextColor, which returns 0 for a control whose colour was never
    // set here.
    w->setProperty("rtTextColor", rgb);
}

int GetCtrlTextColor(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    return w ? w->property("rtTextColor").toInt() : 0;
}

void SetCtrlTextBgColor(int panel, int ctrl, int rgb)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!w)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toColor(rgb));
    pal.setColor(QPalette::Base, toColor(rgb));
    // Without this a label would not paint its background, and the Window colour would not show.
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

void SetCtrlFrameColor(int panel, int ctrl, int rgb)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!w)
        return;
    const QString name = toColor(rgb).name();
    // Border and fill get the same colour: 0xFF0000 becomes "#ff0000" in both places. This
    // replaces any style sheet the widget had, and without a selector it applies to its child
    // widgets as well.
    w->setStyleSheet(QStringLiteral("border: 1px solid %1; background-color: %1;").arg(name));
    w->setProperty("rtFrameColor", rgb);
}

int GetCtrlFrameColor(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    return w ? w->property("rtFrameColor").toInt() : 0;
}

void SetCtrlDimmed(int panel, int ctrl, bool dimmed)
{
    if (QWidget* w = ctrlWidget(panel, ctrl))
        w->setEnabled(!dimmed);
}

bool GetCtrlDimmed(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    // Also true when an enclosing widget is disabled, since Qt disables the children with it.
    return w && !w->isEnabled();
}

void SetCtrlVisible(int panel, int ctrl, bool visible)
{
    if (QWidget* w = ctrlWidget(panel, ctrl)) {
        w->setVisible(visible);
        if (visible)
            w->raise();
    }
}

bool GetCtrlVisible(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    // Tests for being hidden rather than for being on screen, so a control on a panel that is not
    // shown yet still counts as visible unless it was hidden itself.
    return w && !w->isHidden();
}

Rect GetCtrlRect(int panel, int ctrl)
{
    QWidget* p = panelWidget(panel);
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!p || !w)
        return {};
    // A control may sit inside nested containers, so its corner is translated to panel
    // coordinates: at (10, 5) in a box at (100, 40) it gives (110, 45).
    const QPoint tl = w->mapTo(p, QPoint(0, 0));
    return {tl.x(), tl.y(), w->width(), w->height()};
}

void SetCtrlPos(int panel, int ctrl, int left, int top)
{
    QWidget* p = panelWidget(panel);
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!p || !w)
        return;
    QWidget* parent = w->parentWidget() ? w->parentWidget() : p;
    // The reverse of GetCtrlRect: move expects coordinates of the direct parent, so (110, 45) on
    // the panel becomes (10, 5) in a box at (100, 40).
    w->move(parent->mapFrom(p, QPoint(left, top)));
}

void FitCtrlToText(int panel, int ctrl)
{
    if (QWidget* w = ctrlWidget(panel, ctrl))
        w->adjustSize();
}

int GetPanelWidth(int panel)
{
    QWidget* p = panelWidget(panel);
    return p ? p->width() : 0;
}

void SetActiveCtrl(int panel, int ctrl)
{
    if (QWidget* w = ctrlWidget(panel, ctrl))
        w->setFocus(Qt::OtherFocusReason);
}

int GetActiveCtrl(int panel)
{
    PanelRec* rec = panelRec(panel);
    if (!rec)
        return 0;
    // Qt remembers the focused child even while the window is inactive. Only an exact match
    // counts, so focus on an inner part of a registered control gives 0.
    QWidget* focus = rec->widget->focusWidget();
    for (auto& [id, w] : rec->ctrls)
        if (w && w == focus)
            return id;
    return 0;
}

// Both pointers must be valid. The position is negative when the mouse is left of or above the
// panel; an unknown panel gives (0, 0).
void GetRelativeMouseState(int panel, int* x, int* y)
{
    QWidget* p = panelWidget(panel);
    const QPoint pos = p ? p->mapFromGlobal(QCursor::pos()) : QPoint();
    *x = pos.x();
    *y = pos.y();
}

int GetPanelMenuBar(int panel) { return panel; }

void SetMenuChecked(int menuBar, int item, bool checked)
{
    if (QAction* a = menuAction(menuBar, item)) {
        // An item has to be checkable before a check mark can show. Setting the mark does not emit
        // triggered, so the menu handler does not run.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

bool GetMenuChecked(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a && a->isChecked();
}

void SetMenuDimmed(int menuBar, int item, bool dimmed)
{
    if (QAction* a = menuAction(menuBar, item))
        a->setEnabled(!dimmed);
}

bool GetMenuDimmed(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a && !a->isEnabled();
}

void SetMenuEmphasis(int menuBar, int item, bool emphasis)
{
    if (QAction* a = menuAction(menuBar, item)) {
        QFont f = a->font();
        f.setBold(emphasis);
        a->setFont(f);
    }
}

bool GetMenuEmphasis(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a && a->font().bold();
}

// With no handler running, the call is finished before this returns; otherwise it is queued, so
// whatever the function captured must still be valid later.
void runWhenIdle(std::function<void()> fn)
{
    if (g_depth == 0)
        dispatch(fn);
    else
        g_deferred.push_back(std::move(fn));
}


} // namespace rt
