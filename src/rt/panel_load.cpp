// Loading panels from the panel file: each panel a Designer form under its
// resource number, its controls and menu items found by object name, its
// handlers bound by the names the form gives.
#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>
#include <set>
#include <utility>

#include "rt/background_private.h"
#include "rt/form_builder.h"
#include "rt/graph_bind.h"
#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {
namespace panel_detail {
namespace {

std::map<int, PanelRec> g_panels;
int g_nextHandle = 1;
std::vector<Handler> g_handlers;
std::map<int, std::pair<std::vector<IdName>, std::vector<IdName>>> g_ids;
bool g_timersEnabled = true;

} // namespace

std::map<int, PanelRec>& panels() { return g_panels; }

namespace {

const Handler* findHandler(const QString& name)
{
    for (const Handler& h : g_handlers)
        if (name == QLatin1String(h.name))
            return &h;
    return nullptr;
}

// The program's own widget class in panel files.
const CustomWidgetClass kGraphClass[] = {{"QCustomPlot", createGraphWidget}};

// Close and resize of a top-level panel become panel events. The close box
// never closes a panel by itself: its handler decides.
class PanelFilter : public QObject {
public:
    PanelFilter(int panel, PanelCallback cb, QObject* parent) : QObject(parent), panel_(panel), cb_(cb) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj != parent())
            return false;
        if (ev->type() == QEvent::Close) {
            ev->ignore();
            if (cb_) {
                if (!handlerRunning())
                    dispatch([this] { cb_(panel_, EVENT_CLOSE, nullptr, 0, 0); });
            }
            return true;
        }
        if (ev->type() == QEvent::Resize && cb_ && !handlerRunning())
            dispatch([this] { cb_(panel_, EVENT_PANEL_SIZE, nullptr, 0, 0); });
        return false;
    }

private:
    int panel_;
    PanelCallback cb_;
};

bool bindControl(int panel, int ctrlId, QWidget* w, CtrlCallback cb)
{
    auto emitEvent = [panel, ctrlId, cb](int event, int d1, int d2) {
        dispatch([=] { cb(panel, ctrlId, event, nullptr, d1, d2); });
    };
    if (w->property("timerInterval").isValid()) {
        auto* timer = new QTimer(w);
        timer->setInterval(w->property("timerInterval").toInt());
        QObject::connect(timer, &QTimer::timeout, w, [panel, ctrlId, cb] {
            // A tick that falls while a handler runs (a box is open) is
            // skipped: ticks are a clock, not a queue.
            if (!handlerRunning())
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
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, w, [emitEvent] { emitEvent(EVENT_COMMIT, 0, 0); });
        return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        QObject::connect(spin, &QSpinBox::valueChanged, w, [emitEvent] { emitEvent(EVENT_VAL_CHANGED, 0, 0); });
        QObject::connect(spin, &QSpinBox::editingFinished, w, [emitEvent] { emitEvent(EVENT_COMMIT, 0, 0); });
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        QObject::connect(list, &QListWidget::currentRowChanged, w, [emitEvent](int row) {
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

int idOf(const std::vector<IdName>& table, const QString& name)
{
    for (const IdName& e : table)
        if (name == QLatin1String(e.objectName))
            return e.id;
    return 0;
}

// Every menu that holds the item calls `fn` as it is about to open, once per
// menu however many of its items share the handler. A box that a running
// handler shows keeps the menus closed, so the call never enters another
// handler; should one run all the same, the menu opens as it is.
void bindMenuOpening(int panel, int item, QAction* a, MenuCallback fn, std::set<std::pair<QMenu*, MenuCallback>>& bound)
{
    for (QObject* o : a->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu || !bound.insert({menu, fn}).second)
            continue;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [panel, item, fn] {
            if (!handlerRunning())
                dispatch([=] { fn(panel, item, nullptr, panel); });
        });
    }
}

// A text box that shows a fixed number of lines ("textLines") of a given
// width ("textColumns", in characters) is made exactly that high and at
// least that wide in its own font, again whenever the font changes: a
// larger desktop font must not cut a line of a summary.
class TextBoxFitter : public QObject {
public:
    explicit TextBoxFitter(QPlainTextEdit* box) : QObject(box), box_(box)
    {
        box->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange)
            fit();
        return false;
    }

private:
    void fit()
    {
        const QFontMetrics fm(box_->font());
        const int lines = box_->property("textLines").toInt();
        const int columns = box_->property("textColumns").toInt();
        const int margin = static_cast<int>(std::ceil(box_->document()->documentMargin()));
        const int frame = 2 * box_->frameWidth() + 2 * margin;
        if (lines > 0)
            box_->setFixedHeight(lines * fm.lineSpacing() + frame + 2);
        if (columns > 0)
            box_->setMinimumWidth(columns * fm.horizontalAdvance(QLatin1Char('0')) + frame + 2);
    }

    QPlainTextEdit* box_;
};

int failLoad(QWidget* w, int panel, int code)
{
    g_panels.erase(panel);
    delete w;
    return code;
}

} // namespace
} // namespace panel_detail

using namespace panel_detail;

void setHandlerTable(std::span<const Handler> table) { g_handlers.assign(table.begin(), table.end()); }

void setPanelIds(int resourceId, std::span<const IdName> controls, std::span<const IdName> menuItems)
{
    g_ids[resourceId] = {std::vector<IdName>(controls.begin(), controls.end()),
                         std::vector<IdName>(menuItems.begin(), menuItems.end())};
}

namespace {

// The panel file is read once for the three panels it holds.
const FormFile& panelFile(const std::string& name)
{
    static std::string cachedName;
    static FormFile cached;
    if (cachedName != name) {
        cachedName = name;
        if (!takePanelFileReadInBackground(name, &cached))
            cached = readPanelFileNow(name);
    }
    return cached;
}

// Every control and menu item the program names appears in the form, so that
// a panel built later finds them all.
bool namesPresent(const FormNode& form, const std::vector<IdName>& controls, const std::vector<IdName>& menuItems)
{
    std::set<QString> names;
    forEachFormName(form, [&](const QString& n) { names.insert(n); });
    for (const auto* table : {&controls, &menuItems})
        for (const IdName& n : *table)
            if (!names.count(QLatin1String(n.objectName)))
                return false;
    return true;
}

// Every handler the form names (its "callback" properties) is one the
// program has, so that a panel built later binds them all.
bool handlersKnown(const FormNode& form)
{
    bool known = true;
    forEachFormHandler(form, [&](const QString& name) { known = known && findHandler(name); });
    return known;
}

// Builds the form of a loaded panel and binds its controls, menu items and
// handlers. On failure the panel is gone and the code says why.
int buildPanel(int handle, const FormNode& form)
{
    QWidget* w = buildForm(form, kGraphClass);
    if (!w) {
        g_panels.erase(handle);
        return -4;
    }
    PanelRec& rec = g_panels[handle];
    const int resourceId = rec.resourceId;
    rec.widget = w;
    const auto& ids = g_ids[resourceId];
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
    w->installEventFilter(new PanelFilter(handle, panelCb, w));

    for (QWidget* child : w->findChildren<QWidget*>()) {
        const QVariant cb = child->property("callback");
        if (!cb.isValid())
            continue;
        const Handler* h = findHandler(cb.toString());
        const int ctrlId = idOf(ids.first, child->objectName());
        if (!h || !h->control || ctrlId == 0 || !bindControl(handle, ctrlId, child, h->control))
            return failLoad(w, handle, -6);
    }
    std::set<std::pair<QMenu*, MenuCallback>> opening;
    for (QAction* a : w->findChildren<QAction*>()) {
        const QVariant cb = a->property("callback");
        if (!cb.isValid())
            continue;
        const Handler* h = findHandler(cb.toString());
        const int item = idOf(ids.second, a->objectName());
        if (!h || !h->menu || item == 0)
            return failLoad(w, handle, -6);
        MenuCallback fn = h->menu;
        QObject::connect(a, &QAction::triggered, a,
                         [handle, item, fn] { dispatch([=] { fn(handle, item, nullptr, handle); }); });
        if (h->menuOpening)
            bindMenuOpening(handle, item, a, h->menuOpening, opening);
    }

    for (auto* box : w->findChildren<QPlainTextEdit*>())
        if (box->property("textLines").isValid() || box->property("textColumns").isValid())
            new TextBoxFitter(box);

    if (!qobject_cast<QMainWindow*>(w))
        w->setWindowFlag(Qt::Dialog);
    if (g_timersEnabled)
        for (auto& t : rec.timers)
            t->start();
    return 0;
}
} // namespace

void panel_detail::prepareBackingStore(QWidget* w)
{
    if (QBackingStore* store = w->backingStore(); store && store->size() != w->size())
        store->resize(w->size());
}

PanelRec* panel_detail::panelRec(int panel)
{
    auto it = g_panels.find(panel);
    if (it == g_panels.end())
        return nullptr;
    if (!it->second.widget && it->second.pendingForm) {
        const std::shared_ptr<const FormNode> form = std::exchange(it->second.pendingForm, nullptr);
        const int resourceId = it->second.resourceId;
        if (const int code = buildPanel(panel, *form); code < 0) {
            qWarning("panel %d of the panel file cannot be built (%d)", resourceId, code);
            return nullptr;
        }
        it = g_panels.find(panel);
    }
    return it->second.widget ? &it->second : nullptr;
}

// The panel file is checked whole at load time: the form is there and holds
// every control and menu item the program names. A panel with a timer is
// built at once, since its ticks must run; any other panel is built on its
// first use, so that start-up does not pay for a dialog that may never open.
int LoadPanel(int /*parent*/, const std::string& file, int resourceId)
{
    const FormFile& pf = panelFile(file);
    if (!pf.readable)
        return QFile::exists(QString::fromStdString(file)) ? -2 : -1;
    const std::shared_ptr<const FormNode> form = pf.form(resourceId);
    if (!form)
        return -3;
    if (!formClassesKnown(*form, kGraphClass))
        return -4;
    const auto& ids = g_ids[resourceId];
    if (!namesPresent(*form, ids.first, ids.second))
        return -5;
    if (!handlersKnown(*form))
        return -6;

    const int handle = g_nextHandle++;
    g_panels[handle].resourceId = resourceId;
    if (!formHasProperty(*form, "timerInterval")) {
        g_panels[handle].pendingForm = form;
        return handle;
    }
    const int code = buildPanel(handle, *form);
    return code < 0 ? code : handle;
}

namespace {

QScreen* screenOf(const QRect& r)
{
    QScreen* s = QGuiApplication::screenAt(r.center());
    if (!s)
        s = QGuiApplication::screenAt(r.topLeft());
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

// The window frame around a window's inside, once the window system has
// told it (after the window was first shown). Before that, a window system
// that draws frames (X11, Wayland) is taken to draw one of the style's title
// bar and a thin border: a window placed as if it had none would put its
// title bar, the one place to take hold of it, above the screen.
QMargins panel_detail::windowFrame(const QWidget* w)
{
    const QRect inside = w->geometry(), outside = w->frameGeometry();
    const QMargins told(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                        outside.bottom() - inside.bottom());
    if (!told.isNull() || w->isVisible())
        return told;
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return told;
    constexpr int kBorder = 4;
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + 8;
    return {kBorder, title + kBorder, kBorder, kBorder};
}

// Moves and shrinks a window's rectangle, frame included, into a free area
// (a screen less panels and task bars), keeping it as large as it was where
// there is room. The layout's minimum size still holds.
void panel_detail::fitIntoArea(QWidget* w, const QRect& inside, const QRect& free)
{
    const QMargins frame = windowFrame(w);
    QRect r = inside.marginsAdded(frame);
    r.setWidth(std::min(r.width(), free.width()));
    r.setHeight(std::min(r.height(), free.height()));
    r.moveLeft(std::clamp(r.left(), free.left(), free.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), free.top(), free.bottom() + 1 - r.height()));
    w->setGeometry(r.marginsRemoved(frame));
}

namespace {

QMargins frameOf(const QWidget* w) { return windowFrame(w); }

// Fits a window into the free area of its screen; the panel file's layouts
// are made to fit 1024x600 less a task bar and a title bar.
void fitToScreen(QWidget* w, const QRect& inside)
{
    const QScreen* screen = screenOf(inside);
    if (!screen)
        return;
    fitIntoArea(w, inside, screen->availableGeometry());
}

// True when the top edge of a window, where it is taken hold of, lies on a
// screen over a useful length.
bool onSomeScreen(const QRect& r)
{
    const QRect topEdge(r.left(), r.top(), r.width(), 1);
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(topEdge);
        if (common.width() >= std::min(100, r.width()))
            return true;
    }
    return false;
}

QRect centredOnPrimary(QSize size)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(QPoint(0, 0), size);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(s->availableGeometry().center());
    return r;
}

QWidget* topLevel(int panel)
{
    PanelRec* rec = panelRec(panel);
    return rec ? rec->widget.data() : nullptr;
}

} // namespace

int DisplayPanel(int panel)
{
    QWidget* w = topLevel(panel);
    if (!w)
        return -1;
    if (!w->isVisible())
        fitToScreen(w, w->geometry());
    if (w->property("rtMaximized").toBool()) {
        w->showMaximized();
        return 0;
    }
    const bool first = !w->isVisible();
    w->show();
    // Where the window system tells the frame at once, the frame too must
    // fit the screen.
    if (first && !frameOf(w).isNull())
        fitToScreen(w, w->geometry());
    prepareBackingStore(w);
    return 0;
}

PanelPlace GetPanelPlace(int panel)
{
    QWidget* w = topLevel(panel);
    if (!w)
        return {};
    const bool maximized = w->isMaximized() || (!w->isVisible() && w->property("rtMaximized").toBool());
    const QRect r = w->isMaximized() ? w->normalGeometry() : w->geometry();
    return {r.left(), r.top(), r.width(), r.height(), maximized};
}

void SetPanelPlace(int panel, const PanelPlace& place)
{
    QWidget* w = topLevel(panel);
    if (!w)
        return;
    const QRect wanted(place.left, place.top, place.width, place.height);
    if (place.width > 0 && place.height > 0 && onSomeScreen(wanted)) {
        fitToScreen(w, wanted);
        w->setProperty("rtMaximized", place.maximized);
    } else {
        CenterPanel(panel);
    }
}

void CenterPanel(int panel)
{
    if (QWidget* w = topLevel(panel)) {
        // A window larger than the screen is shrunk first, then centred.
        const QScreen* s = QGuiApplication::primaryScreen();
        QSize size = w->size();
        if (s)
            size = size.boundedTo(s->availableGeometry().size());
        fitToScreen(w, centredOnPrimary(size));
        w->setProperty("rtMaximized", false);
    }
}

int DiscardPanel(int panel)
{
    // A panel never built is simply forgotten.
    auto it = g_panels.find(panel);
    if (it == g_panels.end() || (!it->second.widget && !it->second.pendingForm))
        return -1;
    forgetPopup(panel);
    delete it->second.widget.data();
    g_panels.erase(it);
    return 0;
}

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

} // namespace rt
