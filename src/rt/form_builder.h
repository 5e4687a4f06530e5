// The forms of a panel file: Designer's XML, read into a small tree and built
// into widgets here, without Qt's form loader (a library of its own, with
// OpenGL behind it, that start-up would pay for).
//
// The builder knows what panel files use: the widget classes listed in
// form_builder.cpp, box and grid layouts with spacers, menu bars, menus and
// actions, the header attributes of table views, and properties whose value
// is a string, bool, number, rect, size, enum, set or font. A property the
// class does not have is set as a dynamic property, as the form loader did:
// the program reads its own ("callback", "timerInterval") that way.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QWidget;

namespace rt {

// One element of a form: its tag, attributes, text and child elements.
struct FormNode {
    QString tag;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;
    std::vector<FormNode> children;

    QString attribute(const char* name) const;
    // The first child with this tag, or nullptr.
    const FormNode* child(const char* childTag) const;
};

// The forms of a panel file by resource number: the <ui> element under each
// <panel resource="N">. Empty when the file is not well-formed XML.
struct FormFile {
    bool readable = false;
    std::vector<std::pair<int, std::shared_ptr<const FormNode>>> forms;
    std::shared_ptr<const FormNode> form(int resourceId) const;
};
FormFile readFormFile(const QByteArray& text);

// A widget class the program adds (the graph), made by its own function.
struct CustomWidgetClass {
    const char* name;
    QWidget* (*make)(QWidget* parent);
};

// Every widget class the form names is one the builder can make.
bool formClassesKnown(const FormNode& ui, std::span<const CustomWidgetClass> custom);
// Calls fn with each "name" attribute of the form's widgets, actions,
// layouts and spacers, and with each handler name of its "callback"
// properties.
void forEachFormName(const FormNode& ui, const std::function<void(const QString&)>& fn);
void forEachFormHandler(const FormNode& ui, const std::function<void(const QString&)>& fn);
// True when some widget of the form has the property.
bool formHasProperty(const FormNode& ui, const char* name);

// Builds the form's top-level widget with no parent; nullptr when the form
// has no widget or names a class the builder cannot make.
QWidget* buildForm(const FormNode& ui, std::span<const CustomWidgetClass> custom);

} // namespace rt
