// Controls and menu items of loaded panels: values, texts, colours, dimmed
// and visible, position and size, check marks and emphasis.
#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>
#include <iterator>

#include "rt/contrast.h"
#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {

using namespace panel_detail;

namespace {

// A message box of the panel (status line, port status, progress text) is
// named for its role; what it says goes to screen readers as its
// description, which Qt announces to them whenever it is set. The same text
// again (the port status repeats itself every half second) is no news.
void exposeText(QWidget* w, const QString& text)
{
    // Trimmed before the comparison, so a text that differs only in its padding does not count as
    // new either.
    const QString said = text.trimmed();
    // A control without an accessible name gets no description: the name is what marks it as a
    // message box here.
    if (!w->accessibleName().isEmpty() && w->accessibleDescription() != said)
        w->setAccessibleDescription(said);
}

// The label as Qt draws it: "&Info" as "Info" (Alt+I presses it), "&&" as a
// single "&", and a "&" at the end not at all.
QString withoutMnemonic(const QString& label)
{
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // The "&" itself is skipped and whatever follows is added without another look. In "A&&B"
        // the first "&" is dropped, the second is added and the loop goes on at "B", giving "A&B".
        // For "Save&" the step reaches the end and the loop stops with "Save".
        if (label[i] == QLatin1Char('&') && ++i == label.size())
            break;
        shown += label[i];
    }
    return shown;
}

// Packs a colour as 0xRRGGBB, the form readableOn takes: red 255, green 128, blue 0 gives
// 0xFF8000. Alpha is dropped.
int fromColor(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

// Draws a control's text in the colour the program asked for, made readable
// on the control's own background (rt/contrast.h). Returns at once when the
// control already shows that colour, so a palette change sets it once.
void applyTextColor(QWidget* w)
{
    // The property holds the colour asked for, not the one last drawn. Each new background is
    // therefore judged from the original colour, and adjustments do not pile up. Without the
    // property the control keeps its palette colours.
    const QVariant want = w->property("rtTextColor");
    if (!want.isValid())
        return;
    QPalette pal = w->palette();
    const QColor c = toColor(readableOn(want.toInt(), fromColor(pal.color(QPalette::Active, w->backgroundRole()))));
    const QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    // This test also ends a recursion: setPalette below sends a PaletteChange, TextColorKeeper
    // calls this function again, and the second pass finds all three roles already set.
    if (std::all_of(std::begin(roles), std::end(roles), [&](auto r) { return pal.color(QPalette::Active, r) == c; }))
        return;
    // No colour group is given, so the active, inactive and disabled palettes all get the colour,
    // although only the active one was compared.
    for (const auto role : roles)
        pal.setColor(role, c);
    w->setPalette(pal);
}

// A new palette (the desktop switched to a dark theme) or a new background
// colour reaches a control as a palette change: its text colour follows.
class TextColorKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::PaletteChange)
            if (auto* w = qobject_cast<QWidget*>(obj))
                applyTextColor(w);
        // False lets the control handle the event itself as well; the filter only listens.
        return false;
    }
};

// A read-only line that the panel file marks `elide` = "middle" (the status
// line) shows a text too long for it with "…" in the middle and the whole
// text in its tooltip: both ends of a message matter (what failed, what to
// check), and a line cut at its end loses the second. The program reads back
// the whole text.
const char* const kFullText = "rtFullText";

bool elidesInTheMiddle(const QLineEdit* e)
{
    return e->isReadOnly() && e->property("elide").toString() == QLatin1String("middle");
}

void showElided(QLineEdit* e)
{
    const QString full = e->property(kFullText).toString();
    // The text's room: the line's contents less its frame and the margin the
    // line edit keeps on each side of its text.
    const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
    const QMargins margins = e->textMargins();
    const int room = e->contentsRect().width() - margins.left() - margins.right() - 2 * frame - 6;
    const QString shown = e->fontMetrics().elidedText(full, Qt::ElideMiddle, std::max(room, 0));
    const QSignalBlocker block(e);
    e->setText(shown);
    e->setCursorPosition(0);
    e->setToolTip(shown == full ? QString() : full);
}

class MiddleElider : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Resize || ev->type() == QEvent::FontChange)
            if (auto* e = qobject_cast<QLineEdit*>(obj))
                showElided(e);
        return false;
    }
};

void setElidedText(QLineEdit* e, const QString& text)
{
    if (!e->property(kFullText).isValid())
        e->installEventFilter(new MiddleElider(e));
    e->setProperty(kFullText, text);
    showElided(e);
}

} // namespace

void SetCtrlText(int panel, int ctrl, const std::string& text)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (elidesInTheMiddle(e)) {
            setElidedText(e, t);
        } else {
            const QSignalBlocker block(e);
            e->setText(t);
            e->setCursorPosition(0);
        }
        if (e->isReadOnly())
            exposeText(e, t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
        exposeText(l, t);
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
        t = elidesInTheMiddle(e) ? e->property(kFullText).toString() : e->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        t = p->toPlainText();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        t = withoutMnemonic(b->text());
    else if (auto* list = qobject_cast<QListWidget*>(w))
        t = list->currentItem() ? list->currentItem()->text() : QString();
    return t.toStdString();
}

void SetCtrlInt(int panel, int ctrl, int value)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    // Keeps the program's own changes from reaching the handlers of user input. The blocker
    // accepts a null control.
    const QSignalBlocker block(w);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* bar = qobject_cast<QProgressBar*>(w))
        bar->setValue(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(value != 0);
    else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // The value is matched with the number stored in each item, not with its row. Without a
        // match the selection stays; with several, the last one ends up current.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == value)
                list->setCurrentRow(i);
    } else if (w)
        SetCtrlText(panel, ctrl, std::to_string(value));
}

// The counterpart of SetCtrlInt. Zero also stands for a list with no current item, a missing
// control and text that is not a whole number, such as "12.5".
int GetCtrlInt(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* bar = qobject_cast<QProgressBar*>(w))
        return bar->value();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked() ? 1 : 0;
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
    return QString::fromStdString(GetCtrlText(panel, ctrl)).toInt();
}

// Set the range before the value: a spin box forces a value into its range, and a progress bar
// ignores one outside it.
void SetCtrlRange(int panel, int ctrl, int minimum, int maximum)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    const QSignalBlocker block(w);
    if (auto* bar = qobject_cast<QProgressBar*>(w))
        bar->setRange(minimum, maximum);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setRange(minimum, maximum);
}

// A text already longer than the limit is cut to it.
void SetCtrlMaxLength(int panel, int ctrl, int characters)
{
    if (auto* e = qobject_cast<QLineEdit*>(ctrlWidget(panel, ctrl)))
        e->setMaxLength(characters);
}

void AppendCtrlText(int panel, int ctrl, const std::string& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(ctrlWidget(panel, ctrl))) {
        // The insertion happens at the cursor, which the user may have moved. Unlike
        // appendPlainText, it starts no new paragraph: "ab" and then "cd" give "abcd".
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
    // Must be tested before the property is set below: it is what limits a control to one filter
    // however often its colour changes. The control owns the filter.
    if (!w->property("rtTextColor").isValid())
        w->installEventFilter(new TextColorKeeper(w));
    w->setProperty("rtTextColor", rgb);
    applyTextColor(w);
}

// Gives the colour asked for, which may differ from the one drawn. Zero means black, no colour set
// or no such control.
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
    // Labels are filled from Window and text fields from Base, so both roles take the colour.
    pal.setColor(QPalette::Window, toColor(rgb));
    pal.setColor(QPalette::Base, toColor(rgb));
    w->setAutoFillBackground(true);
    // Sends the palette change on which TextColorKeeper, where installed, picks the text colour
    // again for the new background.
    w->setPalette(pal);
}

void SetCtrlFrameColor(int panel, int ctrl, int rgb)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!w)
        return;
    // The frame and what it encloses in the one colour, in every state, drawn
    // from the palette: a style sheet would put the whole program under
    // Qt's slower style-sheet style.
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base})
        pal.setColor(role, toColor(rgb));
    w->setAutoFillBackground(true);
    w->setPalette(pal);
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

// A control inside a disabled parent counts as dimmed too, even if it was not dimmed itself.
bool GetCtrlDimmed(int panel, int ctrl)
{
    QWidget* w = ctrlWidget(panel, ctrl);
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
    // Tests isHidden rather than isVisible, so a control not hidden itself counts as visible even
    // while its panel is not yet shown.
    return w && !w->isHidden();
}

Rect GetCtrlRect(int panel, int ctrl)
{
    QWidget* p = panelWidget(panel);
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!p || !w)
        return {};
    // A control may sit inside a group box, so its corner is converted to panel coordinates, the
    // ones SetCtrlPos takes.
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
    // move works in the parent's coordinates. In a group box at (100, 50) of the panel, a control
    // sent to (120, 80) moves to (20, 30).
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

void SetPanelTitle(int panel, const std::string& title)
{
    if (QWidget* p = panelWidget(panel))
        p->setWindowTitle(QString::fromStdString(title));
}

std::string GetPanelTitle(int panel)
{
    QWidget* p = panelWidget(panel);
    return p ? p->windowTitle().toStdString() : std::string();
}

bool PanelShown(int panel)
{
    QWidget* p = panelWidget(panel);
    return p && p->isVisible();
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
    // The panel remembers its focus control even while another window is active, so this works for
    // a panel in the background.
    QWidget* focus = rec->widget->focusWidget();
    // The null test keeps an empty entry from matching when nothing has the focus.
    for (auto& [id, w] : rec->ctrls)
        if (w && w == focus)
            return id;
    return 0;
}

// The position can be negative or beyond the panel's size when the pointer is outside. A missing
// panel gives (0, 0).
void GetRelativeMouseState(int panel, int* x, int* y)
{
    QWidget* p = panelWidget(panel);
    const QPoint pos = p ? p->mapFromGlobal(QCursor::pos()) : QPoint();
    *x = pos.x();
    *y = pos.y();
}

// A menu bar has no number of its own: the panel's number serves as the menuBar argument below.
int GetPanelMenuBar(int panel) { return panel; }

void SetMenuChecked(int menuBar, int item, bool checked)
{
    if (QAction* a = menuAction(menuBar, item)) {
        // An action shows a check mark only once it is checkable. setChecked emits toggled but not
        // triggered, so it does not act like a click on the item.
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
        // Starts from the item's present font, so only the weight changes.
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

void SetMenuItemText(int menuBar, int item, const std::string& text)
{
    // Each "&" is doubled to be shown as itself: "R&D" is stored as "R&&D", and GetMenuItemText
    // returns "R&D". An item set this way has no Alt key letter, unlike a button given its text by
    // SetCtrlText.
    if (QAction* a = menuAction(menuBar, item))
        a->setText(QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

std::string GetMenuItemText(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    // As the user reads it, like a button's label.
    return a ? withoutMnemonic(a->text()).toStdString() : std::string();
}

void SetMenuVisible(int menuBar, int item, bool visible)
{
    if (QAction* a = menuAction(menuBar, item))
        a->setVisible(visible);
}

// Tells whether the item is offered in its menu, not whether that menu is open.
bool GetMenuVisible(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a && a->isVisible();
}

} // namespace rt
