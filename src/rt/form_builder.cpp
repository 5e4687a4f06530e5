/*
 * Reads a panel file's XML into trees of nodes and builds widgets from such a tree. Reading keeps
 * one tree for each numbered panel, held by shared pointer, and the checking functions walk a tree
 * without making a widget. Building hands the tree to a Builder, which calls itself for nested
 * widgets and layouts and notes menus and actions by name, to be joined once the rest stands. A
 * class it cannot make fails the whole form, so the caller gets a complete top widget or nullptr;
 * an unknown property, attribute or action name only brings a warning.
 */
#include "rt/form_builder.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QTableView>
#include <QXmlStreamReader>
#include <map>

namespace rt {

// Searches in file order. A missing attribute and an empty one both satisfy isEmpty(), and toInt()
// reports failure for both, so callers need no separate test for presence.
QString FormNode::attribute(const char* name) const
{
    for (const auto& [key, value] : attributes)
        if (key == QLatin1String(name))
            return value;
    return {};
}

// The result points into `children`, so it holds only while that vector is neither changed nor
// destroyed.
const FormNode* FormNode::child(const char* childTag) const
{
    for (const FormNode& c : children)
        if (c.tag == QLatin1String(childTag))
            return &c;
    return nullptr;
}

// The caller shares ownership: a form it holds stays alive even after the FormFile is gone.
std::shared_ptr<const FormNode> FormFile::form(int resourceId) const
{
    for (const auto& [id, ui] : forms)
        if (id == resourceId)
            return ui;
    return nullptr;
}

namespace {

// Reads the element the reader stands on, with everything under it. Text
// between child elements is only the file's indentation and is dropped.
void readElement(QXmlStreamReader& xml, FormNode& node)
{
    // Tag and attributes must be taken before the next readNext(), which replaces the token they
    // are read from.
    node.tag = xml.name().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        node.attributes.emplace_back(a.name().toString(), a.value().toString());
    // A nested call uses up its child's end tag, so an end tag seen in this loop is the node's
    // own. Malformed input ends the loop with Invalid and leaves the node half filled;
    // readFormFile then throws the tree away.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement())
            return;
        if (xml.isStartElement()) {
            node.children.emplace_back();
            // The reference to the new child stays valid during the call, since the call adds only
            // to the child's own list and not to this one.
            readElement(xml, node.children.back());
        } else if (xml.isCharacters() && node.children.empty()) {
            // Appended rather than assigned, because a comment or a CDATA section splits one text
            // into several tokens. Indentation before the first child still lands here, as no
            // child is known at that point.
            node.text += xml.text();
        }
    }
}

} // namespace

FormFile readFormFile(const QByteArray& text)
{
    QXmlStreamReader xml(text);
    FormNode root;
    // Skips the XML declaration, comments and the like up to the root element; an empty file
    // reaches the end with an error instead.
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (xml.isStartElement())
        readElement(xml, root);
    // Reads on behind the root so that an error there, such as a second root element, makes the
    // file unreadable too.
    while (!xml.atEnd())
        xml.readNext();
    FormFile file;
    // `readable` is still false and `forms` empty here, so nothing of a partly read tree gets out.
    if (xml.hasError() || root.tag.isEmpty())
        return file;
    file.readable = true;
    for (FormNode& panel : root.children) {
        bool isNumber = false;
        // A panel is skipped without a warning when its number is missing, not an integer, zero or
        // already taken. Of two panels numbered 5 the first that holds a <ui> wins, because
        // file.form(5) then finds it.
        const int id = panel.attribute("resource").toInt(&isNumber);
        if (panel.tag != QLatin1String("panel") || !isNumber || id == 0 || file.form(id))
            continue;
        for (FormNode& ui : panel.children)
            if (ui.tag == QLatin1String("ui")) {
                // Moves the subtree out instead of copying it; `root` is local and not read for
                // this panel again.
                file.forms.emplace_back(id, std::make_shared<const FormNode>(std::move(ui)));
                break;
            }
    }
    return file;
}

namespace {

// Gives each widget class a plain function of the signature CustomWidgetClass wants, so that
// built-in and custom classes can share one kind of table.
template <typename T>
QWidget* make(QWidget* parent)
{
    return new T(parent);
}

// The names are compared exactly with the "class" attribute. A class used in a panel file must
// stand here or in the caller's table, or the form fails to build.
const CustomWidgetClass kClasses[] = {
    {"QWidget", make<QWidget>},
    {"QMainWindow", make<QMainWindow>},
    {"QMenuBar", make<QMenuBar>},
    {"QMenu", make<QMenu>},
    {"QLabel", make<QLabel>},
    {"QFrame", make<QFrame>},
    {"QGroupBox", make<QGroupBox>},
    {"QLineEdit", make<QLineEdit>},
    {"QPlainTextEdit", make<QPlainTextEdit>},
    {"QPushButton", make<QPushButton>},
    {"QCheckBox", make<QCheckBox>},
    {"QSpinBox", make<QSpinBox>},
    {"QProgressBar", make<QProgressBar>},
    {"QListWidget", make<QListWidget>},
    {"QTableView", make<QTableView>},
};

// The function that makes a widget of the class, the program's own classes
// first; nullptr for a class the builder does not know.
decltype(CustomWidgetClass::make) findClass(const QString& name, std::span<const CustomWidgetClass> custom)
{
    // The first match ends the search, so a custom entry with a built-in name takes the place of
    // the built-in class.
    for (std::span<const CustomWidgetClass> table : {custom, std::span<const CustomWidgetClass>(kClasses)})
        for (const CustomWidgetClass& c : table)
            if (name == QLatin1String(c.name))
                return c.make;
    return nullptr;
}

// Visits a node before its children, in file order. There is no early stop: callers gather their
// answer in a captured variable while the whole tree is walked.
void walk(const FormNode& node, const std::function<void(const FormNode&)>& fn)
{
    fn(node);
    for (const FormNode& c : node.children)
        walk(c, fn);
}

} // namespace

bool formClassesKnown(const FormNode& ui, std::span<const CustomWidgetClass> custom)
{
    // Starts false for a form without a top widget, for which buildForm returns nullptr as well.
    bool known = ui.child("widget") != nullptr;
    walk(ui, [&](const FormNode& n) {
        // Only widget classes are checked. An unknown layout class comes to light in
        // Builder::layout, which fails the build.
        if (n.tag == QLatin1String("widget") && !findClass(n.attribute("class"), custom))
            known = false;
    });
    return known;
}

void forEachFormName(const FormNode& ui, const std::function<void(const QString&)>& fn)
{
    walk(ui, [&](const FormNode& n) {
        const QString name = n.attribute("name");
        // On these three tags "name" does not name an object of its own: it says which property is
        // set or which action or menu is added. Passing it on would report a property such as
        // "text" as an object. A name used twice is passed twice.
        if (!name.isEmpty() && n.tag != QLatin1String("property") && n.tag != QLatin1String("attribute") &&
            n.tag != QLatin1String("addaction"))
            fn(name);
    });
}

void forEachFormHandler(const FormNode& ui, const std::function<void(const QString&)>& fn)
{
    walk(ui, [&](const FormNode& n) {
        // For <property name="callback"><string>OnOk</string></property> fn gets "OnOk". A
        // callback property without a <string> is passed over, while an empty string is handed on.
        if (n.tag == QLatin1String("property") && n.attribute("name") == QLatin1String("callback"))
            if (const FormNode* s = n.child("string"))
                fn(s->text);
    });
}

bool formHasProperty(const FormNode& ui, const char* name)
{
    bool found = false;
    walk(ui, [&](const FormNode& n) {
        // Matches at any depth, and so also the properties of actions, layouts and spacers.
        found = found || (n.tag == QLatin1String("property") && n.attribute("name") == QLatin1String(name));
    });
    return found;
}

namespace {

// A missing child and a text that is not an integer both give 0; callers that must tell 0 from
// absent test child() themselves.
int childNumber(const FormNode& n, const char* tag) { return n.child(tag) ? n.child(tag)->text.toInt() : 0; }

// "Qt::AlignLeft|Qt::AlignVCenter" as Qt's property system reads flags and
// enums from text: the keys without their scope.
QString withoutScopes(const QString& keys)
{
    QStringList parts = keys.split(QLatin1Char('|'));
    for (QString& p : parts) {
        // Cuts behind the last "::", so a key with two scopes loses both: "QFrame::Shape::Box"
        // becomes "Box". A key without a scope stays as it is.
        if (const qsizetype scope = p.lastIndexOf(QLatin1String("::")); scope >= 0)
            p = p.mid(scope + 2);
        p = p.trimmed();
    }
    return parts.join(QLatin1Char('|'));
}

// The value of a <property> or <attribute> element; invalid for a kind of
// value the builder does not know.
QVariant propertyValue(const FormNode& prop)
{
    // Only the first child element is read as the value. An invalid QVariant is the sign for "not
    // readable" that applyProperty tests.
    if (prop.children.empty())
        return {};
    const FormNode& v = prop.children.front();
    if (v.tag == QLatin1String("string"))
        return v.text;
    if (v.tag == QLatin1String("bool"))
        return v.text == QLatin1String("true");
    if (v.tag == QLatin1String("number"))
        return v.text.toInt();
    if (v.tag == QLatin1String("double"))
        return v.text.toDouble();
    // Stays text because the property's type is not known here; setProperty turns the keys into
    // the enum or flag value of the property it meets.
    if (v.tag == QLatin1String("enum") || v.tag == QLatin1String("set"))
        return withoutScopes(v.text);
    if (v.tag == QLatin1String("rect"))
        return QRect(childNumber(v, "x"), childNumber(v, "y"), childNumber(v, "width"), childNumber(v, "height"));
    if (v.tag == QLatin1String("size"))
        return QSize(childNumber(v, "width"), childNumber(v, "height"));
    if (v.tag == QLatin1String("font")) {
        // Only what the form gives: the rest follows the parent's font.
        QFont f;
        if (const FormNode* family = v.child("family"))
            f.setFamily(family->text);
        // Tested for presence first, since childNumber would give 0 for a missing size, and QFont
        // does not accept a point size of 0.
        if (v.child("pointsize"))
            f.setPointSize(childNumber(v, "pointsize"));
        if (const FormNode* bold = v.child("bold"))
            f.setBold(bold->text == QLatin1String("true"));
        if (const FormNode* italic = v.child("italic"))
            f.setItalic(italic->text == QLatin1String("true"));
        return f;
    }
    return {};
}

void applyProperty(QObject* o, const FormNode& prop)
{
    const QByteArray name = prop.attribute("name").toLatin1();
    const QVariant value = propertyValue(prop);
    // Must not reach setProperty: an invalid value there removes a dynamic property instead of
    // setting one.
    if (!value.isValid()) {
        qWarning("form: property %s of %s has a value the builder does not read", name.constData(),
                 qPrintable(o->objectName()));
        return;
    }
    // "stdset=0" marks the program's own properties; a standard one the
    // class lacks is kept the same way, as the form loader did.
    o->setProperty(name.constData(), value);
}

// Designer's attributes of a table view's headers: "horizontalHeaderVisible"
// is the horizontal header's "visible", and so on.
void applyHeaderAttribute(QWidget* w, const FormNode& attr)
{
    auto* table = qobject_cast<QTableView*>(w);
    const QString name = attr.attribute("name");
    for (const auto& [prefix, header] : {std::pair{QLatin1String("horizontalHeader"), Qt::Horizontal},
                                         std::pair{QLatin1String("verticalHeader"), Qt::Vertical}}) {
        // The size test refuses a bare "horizontalHeader", so that `prop` below has a first letter
        // to change.
        if (!table || !name.startsWith(prefix) || name.size() == prefix.size())
            continue;
        // "horizontalHeaderStretchLastSection" loses its 16-letter prefix, leaving
        // "StretchLastSection", which becomes the header's property "stretchLastSection".
        QString prop = name.mid(prefix.size());
        prop[0] = prop[0].toLower();
        QHeaderView* view = header == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
        view->setProperty(prop.toLatin1().constData(), propertyValue(attr));
        return;
    }
    // Also reached by every attribute of a widget that is not a table view; the build goes on
    // without it.
    qWarning("form: attribute %s of %s is not known", qPrintable(name), qPrintable(w->objectName()));
}

// Serves one form only: the name maps, the pending additions and the failure flag are not reset
// between builds.
class Builder {
public:
    explicit Builder(std::span<const CustomWidgetClass> custom) : custom_(custom) {}

    QWidget* build(const FormNode& ui)
    {
        const FormNode* top = ui.child("widget");
        if (!top)
            return nullptr;
        // On success the caller owns the returned widget, which has no parent. addActions must
        // wait for that success, because after a failure the widgets that pendingAdds_ points to
        // are already deleted.
        QWidget* w = widget(*top, nullptr);
        if (w)
            addActions();
        return w;
    }

private:
    QWidget* widget(const FormNode& node, QWidget* parent)
    {
        auto make = findClass(node.attribute("class"), custom_);
        // Does not set failed_ itself; childWidget and layoutItem turn the nullptr into a failure
        // of the whole form.
        if (!make)
            return nullptr;
        QWidget* w = make(parent);
        // Set before the properties, since their warnings print the name and childWidget files
        // menus under it.
        w->setObjectName(node.attribute("name"));
        // The outermost call gets here before any nested one, so top_ is the form's root. Actions
        // need it as their parent.
        if (!top_)
            top_ = w;
        // In the order Designer's loader keeps, which is also the order the
        // widgets stack in: actions, properties, child widgets, the layout.
        for (const char* tag : {"action", "property", "attribute", "widget", "layout", "addaction"})
            for (const FormNode& c : node.children) {
                // Each pass takes one tag, so the list above sets the order between kinds, while
                // within a kind the file's order holds.
                if (c.tag != QLatin1String(tag))
                    continue;
                // The "widget" branch builds the child inside its condition; when that succeeds,
                // the tests after it do not match and nothing more happens.
                if (c.tag == QLatin1String("action"))
                    action(c);
                else if (c.tag == QLatin1String("property"))
                    applyProperty(w, c);
                else if (c.tag == QLatin1String("attribute"))
                    applyHeaderAttribute(w, c);
                else if (c.tag == QLatin1String("widget") && !childWidget(c, w))
                    return failed(w);
                else if (c.tag == QLatin1String("layout"))
                    layout(c, w, nullptr, nullptr);
                else if (c.tag == QLatin1String("addaction"))
                    pendingAdds_.emplace_back(w, c.attribute("name"));
            }
        // layout() returns nothing, so a failure inside a layout shows up only through failed_.
        return failed_ ? failed(w) : w;
    }

    // A widget placed straight in another: a main window's inside or menu
    // bar, a menu of a menu bar or menu, or a widget at its own geometry.
    bool childWidget(const FormNode& node, QWidget* parent)
    {
        QWidget* w = widget(node, parent);
        if (!w)
            return false;
        // A main window holds one central widget, and setting another discards the one before, so
        // of several plain children the last stays.
        if (auto* main = qobject_cast<QMainWindow*>(parent)) {
            if (auto* bar = qobject_cast<QMenuBar*>(w))
                main->setMenuBar(bar);
            else
                main->setCentralWidget(w);
        }
        if (auto* menu = qobject_cast<QMenu*>(w))
            menus_[menu->objectName()] = menu;
        return true;
    }

    void action(const FormNode& node)
    {
        // Owned by the root rather than by a menu, so that several menus can show the same action
        // and it goes when the form goes.
        auto* a = new QAction(top_);
        a->setObjectName(node.attribute("name"));
        for (const FormNode& c : node.children)
            if (c.tag == QLatin1String("property"))
                applyProperty(a, c);
        actions_[a->objectName()] = a;
    }

    // Menus and actions are put into menu bars and menus once the whole
    // form is built, since a form may name an action before it defines it.
    void addActions()
    {
        // addAction appends, so the entries of a menu keep the file's order. "separator" is tested
        // first and is thus a reserved name; a menu comes before an action of the same name.
        for (const auto& [w, name] : pendingAdds_) {
            if (name == QLatin1String("separator")) {
                auto* separator = new QAction(w);
                separator->setSeparator(true);
                w->addAction(separator);
            } else if (const auto m = menus_.find(name); m != menus_.end()) {
                // A menu is shown in a menu bar or another menu through its own action, which
                // opens it.
                w->addAction(m->second->menuAction());
            } else if (const auto a = actions_.find(name); a != actions_.end()) {
                w->addAction(a->second);
            } else {
                qWarning("form: %s adds %s, which the form does not define", qPrintable(w->objectName()),
                         qPrintable(name));
            }
        }
    }

    // A layout of a widget, or of a layout's item (then `item` is that item).
    void layout(const FormNode& node, QWidget* parent, QLayout* parentLayout, const FormNode* item)
    {
        const QString cls = node.attribute("class");
        QLayout* l = nullptr;
        if (cls == QLatin1String("QHBoxLayout"))
            l = new QHBoxLayout;
        else if (cls == QLatin1String("QVBoxLayout"))
            l = new QVBoxLayout;
        else if (cls == QLatin1String("QGridLayout"))
            l = new QGridLayout;
        if (!l) {
            qWarning("form: layout class %s is not known", qPrintable(cls));
            failed_ = true;
            return;
        }
        l->setObjectName(node.attribute("name"));
        // Attached before margins and items are handled: that gives the layout an owner, and its
        // default margins depend on whether it sits on a widget or inside another layout.
        if (parentLayout)
            addToLayout(parentLayout, *item, nullptr, l, nullptr);
        else
            parent->setLayout(l);
        layoutProperties(node, l);
        for (const FormNode& c : node.children)
            if (c.tag == QLatin1String("item"))
                layoutItem(c, parent, l);
        // Comes after the items, because setStretch goes by the index of an item already present.
        // "1,0,2" gives the first three items 1, 0 and 2; spacers and nested layouts count as
        // items, and surplus numbers are ignored.
        if (auto* box = qobject_cast<QBoxLayout*>(l)) {
            const QStringList stretch = node.attribute("stretch").split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (int i = 0; i < stretch.size() && i < box->count(); ++i)
                box->setStretch(i, stretch[i].toInt());
        }
    }

    static void layoutProperties(const FormNode& node, QLayout* l)
    {
        // -1 stands for "not given", as 0 is a margin a form may ask for.
        int left = -1, top = -1, right = -1, bottom = -1;
        auto* grid = qobject_cast<QGridLayout*>(l);
        for (const FormNode& p : node.children) {
            if (p.tag != QLatin1String("property"))
                continue;
            const QString name = p.attribute("name");
            const int v = childNumber(p, "number");
            // On a grid this sets both directions, so when a form also gives a single one, the
            // later in the file wins.
            if (name == QLatin1String("spacing"))
                l->setSpacing(v);
            else if (name == QLatin1String("leftMargin"))
                left = v;
            else if (name == QLatin1String("topMargin"))
                top = v;
            else if (name == QLatin1String("rightMargin"))
                right = v;
            else if (name == QLatin1String("bottomMargin"))
                bottom = v;
            else if (grid && name == QLatin1String("horizontalSpacing"))
                grid->setHorizontalSpacing(v);
            else if (grid && name == QLatin1String("verticalSpacing"))
                grid->setVerticalSpacing(v);
            else
                qWarning("form: layout property %s is not known", qPrintable(name));
        }
        // A margin the form leaves out keeps the layout's own default.
        if (left >= 0 || top >= 0 || right >= 0 || bottom >= 0) {
            // With only leftMargin 0 given and defaults of 9, the result is 0, 9, 9, 9. Once set,
            // the margins no longer follow the style.
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(left >= 0 ? left : m.left(), top >= 0 ? top : m.top(), right >= 0 ? right : m.right(),
                                  bottom >= 0 ? bottom : m.bottom());
        }
    }

    void layoutItem(const FormNode& item, QWidget* parent, QLayout* l)
    {
        for (const FormNode& c : item.children) {
            if (c.tag == QLatin1String("widget")) {
                // The parent is the enclosing widget even for items of nested layouts, since a
                // layout places widgets but does not own them.
                QWidget* w = widget(c, parent);
                if (!w) {
                    failed_ = true;
                    return;
                }
                addToLayout(l, item, w, nullptr, nullptr);
            } else if (c.tag == QLatin1String("layout")) {
                layout(c, parent, l, &item);
            } else if (c.tag == QLatin1String("spacer")) {
                addToLayout(l, item, nullptr, nullptr, spacer(c));
            }
        }
    }

    static Qt::Alignment alignment(const FormNode& item)
    {
        const QString text = item.attribute("alignment");
        if (text.isEmpty())
            return {};
        bool ok = false;
        const int v = QMetaEnum::fromType<Qt::Alignment>().keysToValue(withoutScopes(text).toLatin1().constData(), &ok);
        // An unknown key gives no alignment, which lets the item fill its cell.
        return ok ? Qt::Alignment(v) : Qt::Alignment();
    }

    // One of a widget, a layout and a spacer goes into the layout: into the
    // cell the item names when the layout is a grid, else at its end.
    static void addToLayout(QLayout* l, const FormNode& item, QWidget* w, QLayout* child, QSpacerItem* spacer)
    {
        // Exactly one of `w`, `child` and `spacer` is set. The layout takes over a child layout or
        // spacer, so the caller must not delete it.
        const Qt::Alignment a = alignment(item);
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            const auto number = [&](const char* name, int fallback) {
                bool ok = false;
                const int v = item.attribute(name).toInt(&ok);
                return ok ? v : fallback;
            };
            // An item with row 2, column 1 and colspan 3 takes row 2, columns 1 to 3: the missing
            // rowspan counts as 1.
            const int row = number("row", 0), column = number("column", 0);
            const int rows = number("rowspan", 1), columns = number("colspan", 1);
            if (w)
                grid->addWidget(w, row, column, rows, columns, a);
            else if (child)
                grid->addLayout(child, row, column, rows, columns, a);
            else
                grid->addItem(spacer, row, column, rows, columns, a);
            return;
        }
        // Not null, because layout() makes only grids and the two box kinds. Alignment applies
        // here to widgets alone, and the stretch of 0 may be replaced by layout() afterwards.
        auto* box = qobject_cast<QBoxLayout*>(l);
        if (w)
            box->addWidget(w, 0, a);
        else if (child)
            box->addLayout(child);
        else
            box->addItem(spacer);
    }

    static QSizePolicy::Policy sizePolicy(const QString& key, QSizePolicy::Policy fallback)
    {
        bool ok = false;
        const int v = QMetaEnum::fromType<QSizePolicy::Policy>().keyToValue(key.toLatin1().constData(), &ok);
        return ok ? static_cast<QSizePolicy::Policy>(v) : fallback;
    }

    // A spacer is as Designer makes it: no size of its own unless the form
    // gives one, and as wide (or high) as the room allows.
    static QSpacerItem* spacer(const FormNode& node)
    {
        // The values are gathered first and the item made at the end, so the order of the
        // properties in the form does not matter. Without an orientation the spacer is horizontal.
        QSize size(0, 0);
        QSizePolicy::Policy policy = QSizePolicy::Expanding;
        bool vertical = false;
        for (const FormNode& p : node.children) {
            const QString name = p.attribute("name");
            const QVariant v = propertyValue(p);
            if (name == QLatin1String("orientation"))
                vertical = v.toString() == QLatin1String("Vertical");
            else if (name == QLatin1String("sizeHint"))
                size = v.toSize();
            else if (name == QLatin1String("sizeType"))
                policy = sizePolicy(v.toString(), policy);
        }
        // The policy goes to the spacer's own direction and Minimum to the other. A vertical one
        // with hint 20 by 40 and no sizeType becomes (20, 40, Minimum, Expanding) and grows in
        // height.
        return vertical ? new QSpacerItem(size.width(), size.height(), QSizePolicy::Minimum, policy)
                        : new QSpacerItem(size.width(), size.height(), policy, QSizePolicy::Minimum);
    }

    QWidget* failed(QWidget* w)
    {
        // Only the root is deleted here. An inner widget is left to its parent, which takes it
        // along when the failure has passed up to the root.
        failed_ = true;
        if (w == top_) {
            top_ = nullptr;
            delete w;
        }
        return nullptr;
    }

    // A view, not a copy: the caller's table must last as long as the build.
    std::span<const CustomWidgetClass> custom_;
    QWidget* top_ = nullptr;
    bool failed_ = false;
    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> actions_;
    // Holds names instead of pointers, to be looked up in the two maps above by addActions.
    std::vector<std::pair<QWidget*, QString>> pendingAdds_;
};

} // namespace

// A new Builder for each call, so one tree can be built many times and no name is found in another
// form's maps.
QWidget* buildForm(const FormNode& ui, std::span<const CustomWidgetClass> custom) { return Builder(custom).build(ui); }

} // namespace rt
