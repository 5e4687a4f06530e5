// Controls and menu items of loaded panels: values, texts, colours, dimmed
// and visible, position and size, check marks and emphasis.
#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {

using namespace panel_detail;

void SetCtrlText(int panel, int ctrl, const std::string& text)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker block(e);
        e->setText(t);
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
    const QSignalBlocker block(w);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(value != 0);
    else if (auto* list = qobject_cast<QListWidget*>(w)) {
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
    return QString::fromStdString(GetCtrlText(panel, ctrl)).toInt();
}

void AppendCtrlText(int panel, int ctrl, const std::string& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(ctrlWidget(panel, ctrl))) {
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
    pal.setColor(QPalette::WindowText, toColor(rgb));
    pal.setColor(QPalette::Text, toColor(rgb));
    pal.setColor(QPalette::ButtonText, toColor(rgb));
    w->setPalette(pal);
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
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

void SetCtrlFrameColor(int panel, int ctrl, int rgb)
{
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!w)
        return;
    const QString name = toColor(rgb).name();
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
    return w && !w->isHidden();
}

Rect GetCtrlRect(int panel, int ctrl)
{
    QWidget* p = panelWidget(panel);
    QWidget* w = ctrlWidget(panel, ctrl);
    if (!p || !w)
        return {};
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
    QWidget* focus = rec->widget->focusWidget();
    for (auto& [id, w] : rec->ctrls)
        if (w && w == focus)
            return id;
    return 0;
}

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

void SetMenuText(int menuBar, int item, const std::string& text)
{
    if (QAction* a = menuAction(menuBar, item))
        a->setText(QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

std::string GetMenuText(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a ? a->text().replace(QLatin1String("&&"), QLatin1String("&")).toStdString() : std::string();
}

void SetMenuVisible(int menuBar, int item, bool visible)
{
    if (QAction* a = menuAction(menuBar, item))
        a->setVisible(visible);
}

bool GetMenuVisible(int menuBar, int item)
{
    QAction* a = menuAction(menuBar, item);
    return a && a->isVisible();
}

} // namespace rt
