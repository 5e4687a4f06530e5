// The form builder makes from a panel file's form what Designer's own loader
// made: widgets with their properties, layouts with their cells, stretches
// and spacers, menus holding their actions in order, and the program's own
// properties kept as dynamic ones. A form naming a class it cannot make is
// refused whole.
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "rt/form_builder.h"

namespace {

// The property is the proof of origin: the form never sets it, so a label carrying it can only
// have come through this function.
QWidget* makeMarkedLabel(QWidget* parent)
{
    auto* w = new QLabel(parent);
    w->setProperty("madeBy", QStringLiteral("custom"));
    return w;
}
// The table turns a class name in the form into the function that makes the widget. The second
// test passes an empty table instead, which makes the same name unknown.
const rt::CustomWidgetClass kCustom[] = {{"QCustomThing", makeMarkedLabel}};

// Actions are named by the menus before the form defines them, as Designer
// writes its files.
const char kForm[] = R"(<uir><panel resource="7"><ui version="4.0"><class>W</class>
<widget class="QMainWindow" name="W">
 <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>300</height></rect></property>
 <property name="windowTitle"><string>T &amp; U</string></property>
 <property name="callback" stdset="0"><string>panelCb</string></property>
 <widget class="QWidget" name="inside">
  <layout class="QHBoxLayout" name="row" stretch="2,0,1">
   <property name="spacing"><number>3</number></property>
   <property name="leftMargin"><number>5</number></property>
   <item><widget class="QLabel" name="LABEL">
    <property name="text"><string>caf&#xE9;</string></property>
    <property name="alignment"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>
    <property name="frameShape"><enum>QFrame::Box</enum></property>
    <property name="font"><font><pointsize>13</pointsize></font></property>
    <property name="visible"><bool>false</bool></property>
   </widget></item>
   <item><spacer name="gap"><property name="orientation"><enum>Qt::Horizontal</enum></property></spacer></item>
   <item><layout class="QGridLayout" name="grid">
    <item row="1" column="0" colspan="2"><widget class="QPushButton" name="WIDE">
     <property name="timerInterval" stdset="0"><number>250</number></property>
    </widget></item>
    <item row="0" column="1"><widget class="QCheckBox" name="CHECK">
     <property name="checked"><bool>true</bool></property>
    </widget></item>
    <item row="0" column="0"><widget class="QCustomThing" name="CUSTOM"/></item>
   </layout></item>
  </layout>
  <widget class="QTableView" name="TABLE">
   <attribute name="verticalHeaderVisible"><bool>false</bool></attribute>
   <attribute name="horizontalHeaderStretchLastSection"><bool>true</bool></attribute>
  </widget>
  <widget class="QPlainTextEdit" name="TEXT">
   <property name="lineWrapMode"><enum>QPlainTextEdit::NoWrap</enum></property>
   <property name="font"><font><family>Monospace</family></font></property>
  </widget>
 </widget>
 <widget class="QMenuBar" name="bar">
  <widget class="QMenu" name="menuFile">
   <property name="title"><string>&amp;File</string></property>
   <widget class="QMenu" name="menuMore"><property name="title"><string>More</string></property>
    <addaction name="ACT_B"/></widget>
   <addaction name="ACT_A"/><addaction name="separator"/><addaction name="menuMore"/>
  </widget>
  <addaction name="menuFile"/>
 </widget>
 <action name="ACT_A">
  <property name="text"><string>&amp;Open</string></property>
  <property name="shortcut"><string>Ctrl+O</string></property>
  <property name="checkable"><bool>true</bool></property>
  <property name="callback" stdset="0"><string>openCb</string></property>
 </action>
 <action name="ACT_B"><property name="enabled"><bool>false</bool></property></action>
</widget></ui></panel></uir>)";

// Builds the one form once and then inspects the finished widget tree from the window down to the
// menus. The last lines go back to the form itself and check the walks over its names and
// handlers, which need no built widgets.
TEST(FormBuilderTest, BuildsWidgetsLayoutsAndMenusAsTheFormWritesThem)
{
    const rt::FormFile file = rt::readFormFile(kForm);
    ASSERT_TRUE(file.readable);
    ASSERT_TRUE(file.form(7));
    const rt::FormNode& ui = *file.form(7);
    ASSERT_TRUE(rt::formClassesKnown(ui, kCustom));
    // The pointer owns the whole tree, as Qt parents delete their children. Whatever is looked up
    // below is borrowed and must not be deleted or used after it.
    std::unique_ptr<QWidget> top(rt::buildForm(ui, kCustom));
    ASSERT_TRUE(top);
    auto* main = qobject_cast<QMainWindow*>(top.get());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("T & U"));
    EXPECT_EQ(main->size(), QSize(400, 300));
    // QMainWindow has no property of this name, so the value can only be read back as a dynamic
    // one.
    EXPECT_EQ(main->property("callback").toString(), QStringLiteral("panelCb"));
    // The form merely nests this widget in the window; the builder has to install it as the
    // central widget.
    EXPECT_EQ(main->centralWidget()->objectName(), QStringLiteral("inside"));

    auto* label = main->findChild<QLabel*>(QStringLiteral("LABEL"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label->frameShape(), QFrame::Box);
    EXPECT_EQ(label->font().pointSize(), 13);
    // The window is never shown, so isVisible() would be false for every widget here. isHidden()
    // tells that this one was hidden on its own account.
    EXPECT_TRUE(label->isHidden());

    auto* row = qobject_cast<QHBoxLayout*>(main->centralWidget()->layout());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->spacing(), 3);
    EXPECT_EQ(row->contentsMargins().left(), 5);
    // The label, the spacer and the nested grid each take one place, in the order written, so the
    // indexes below are 0, 1 and 2. The stretch list "2,0,1" follows the same count.
    ASSERT_EQ(row->count(), 3);
    EXPECT_EQ(row->stretch(0), 2);
    EXPECT_EQ(row->stretch(2), 1);
    ASSERT_TRUE(row->itemAt(1)->spacerItem());
    // The form gives the spacer an orientation but no size policy, so growing along that direction
    // is what the builder supplies by itself.
    EXPECT_TRUE(row->itemAt(1)->expandingDirections() & Qt::Horizontal);

    auto* grid = qobject_cast<QGridLayout*>(row->itemAt(2)->layout());
    ASSERT_TRUE(grid);
    int r = 0, c = 0, rs = 0, cs = 0;
    // The grid reports positions by item index, not by widget, hence the indexOf(). The form
    // writes this row 1 cell before those of row 0, so its place must come from the attributes and
    // not from the order.
    grid->getItemPosition(grid->indexOf(main->findChild<QWidget*>(QStringLiteral("WIDE"))), &r, &c, &rs, &cs);
    // Row 1, column 0, one row high because the form names no row span, and two columns wide from
    // its colspan of 2.
    EXPECT_EQ(std::vector<int>({r, c, rs, cs}), std::vector<int>({1, 0, 1, 2}));
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->objectName(), QStringLiteral("CHECK"));
    EXPECT_TRUE(main->findChild<QCheckBox*>(QStringLiteral("CHECK"))->isChecked());
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("CUSTOM"))->property("madeBy").toString(),
              QStringLiteral("custom"));
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("WIDE"))->property("timerInterval").toInt(), 250);

    auto* table = main->findChild<QTableView*>(QStringLiteral("TABLE"));
    ASSERT_TRUE(table);
    // The form states both header settings as attributes of the table, but they take effect on the
    // view's header objects, so those are asked.
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    auto* text = main->findChild<QPlainTextEdit*>(QStringLiteral("TEXT"));
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->font().family(), QStringLiteral("Monospace"));

    // The menu bar holds File; File holds Open, a separator and More, which
    // holds the action defined after it.
    ASSERT_EQ(main->menuBar()->actions().size(), 1);
    // A menu hangs in its bar through an action, so the menu is reached from the bar's single
    // action.
    QMenu* file1 = main->menuBar()->actions()[0]->menu();
    ASSERT_TRUE(file1);
    EXPECT_EQ(file1->title(), QStringLiteral("&File"));
    const QList<QAction*> items = file1->actions();
    // The separator takes a place of its own among the actions, between ACT_A and the submenu,
    // though the form defines no action called "separator".
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("ACT_A"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(items[0]->isCheckable());
    EXPECT_EQ(items[0]->property("callback").toString(), QStringLiteral("openCb"));
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_TRUE(items[2]->menu());
    ASSERT_EQ(items[2]->menu()->actions().size(), 1);
    // Being disabled identifies ACT_B, and shows that its properties reached the very action the
    // submenu holds, although the menu names it before its definition.
    EXPECT_FALSE(items[2]->menu()->actions()[0]->isEnabled());
    // Actions belong to the panel, where the program finds them by name.
    EXPECT_EQ(main->findChildren<QAction*>(QStringLiteral("ACT_B")).size(), 1);

    QStringList names, handlers;
    rt::forEachFormName(ui, [&](const QString& n) { names << n; });
    rt::forEachFormHandler(ui, [&](const QString& n) { handlers << n; });
    for (const char* n : {"W", "LABEL", "WIDE", "CUSTOM", "menuMore", "ACT_A", "ACT_B", "grid", "gap"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    // The whole list is compared, so the order counts: the window's callback stands before the
    // action's in the form, and nothing else there has one.
    EXPECT_EQ(handlers, QStringList({QStringLiteral("panelCb"), QStringLiteral("openCb")}));
    // Only the button inside the nested grid has this property, so the search must go down through
    // layouts and their items.
    EXPECT_TRUE(rt::formHasProperty(ui, "timerInterval"));
}

// Each form fails for another reason: an unknown class below a known one, a custom class inside a
// layout with no table to make it, and no widget element at all. The check and the builder must
// both refuse.
TEST(FormBuilderTest, AFormWithAClassItCannotMakeIsRefusedWhole)
{
    const char* forms[] = {
        "<uir><panel resource=\"1\"><ui><widget class=\"QWidget\" name=\"A\"><widget class=\"QDial\" "
        "name=\"B\"/></widget></ui></panel></uir>",
        "<uir><panel resource=\"1\"><ui><widget class=\"QWidget\" name=\"A\"><layout class=\"QVBoxLayout\">"
        "<item><widget class=\"QCustomThing\" name=\"B\"/></item></layout></widget></ui></panel></uir>",
        "<uir><panel resource=\"1\"><ui><class>no widget</class></ui></panel></uir>",
    };
    for (const char* text : forms) {
        SCOPED_TRACE(text);
        const rt::FormFile file = rt::readFormFile(text);
        // The form itself is found, so the refusals below come from its content and not from a
        // failed read.
        ASSERT_TRUE(file.form(1));
        EXPECT_FALSE(rt::formClassesKnown(*file.form(1), {}));
        // The builder is called although the check has said no, and must return null by itself.
        // For the first form this means that not even the outer QWidget, which it could make, is
        // handed back.
        EXPECT_EQ(rt::buildForm(*file.form(1), {}), nullptr);
    }
}

} // namespace
