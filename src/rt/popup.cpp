#include "rt/popup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "rt/background.h"

namespace rt {
namespace {
Responder g_responder;

QWidget* activeParent() { return QApplication::activeWindow(); }

Prompt prompt(Prompt::Kind kind, const std::string& title, const std::string& text, const std::string& directory,
              const std::string& defaultName)
{
    Prompt p;
    p.kind = kind;
    p.title = title;
    p.text = text;
    p.directory = directory;
    p.defaultName = defaultName;
    return p;
}
} // namespace

void setResponder(Responder responder) { g_responder = std::move(responder); }

int MessagePopup(const std::string& title, const std::string& text, const std::string& detail)
{
    if (g_responder) {
        Prompt shown = prompt(Prompt::Message, title, text, {}, {});
        shown.detail = detail;
        g_responder(shown, nullptr);
        return 0;
    }
    finishBackgroundWork(); // the box runs the event loop
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    activeParent());
    if (!detail.empty())
        box.setInformativeText(QString::fromStdString(detail));
    box.exec();
    return 0;
}

namespace {

// A box of the buttons given, with the icon of what it says: a question, or
// a piece of news.
int choiceBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
              const std::vector<std::string>& buttons, int escapeButton, const std::string& detail)
{
    const int count = static_cast<int>(buttons.size());
    const int escape = escapeButton >= 1 && escapeButton <= count ? escapeButton : count;
    if (g_responder) {
        Prompt shown = prompt(Prompt::Choice, title, text, {}, {});
        shown.detail = detail;
        shown.buttons = buttons;
        shown.escapeButton = escape;
        const int answer = g_responder(shown, nullptr);
        return answer >= 1 && answer <= count ? answer : escape;
    }
    finishBackgroundWork(); // the box runs the event loop
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                    activeParent());
    if (!detail.empty())
        box.setInformativeText(QString::fromStdString(detail));
    // Buttons of no role keep the order given: the box sorts buttons by
    // role, and the program's order is the one the question reads in.
    std::vector<QPushButton*> made;
    made.reserve(buttons.size());
    for (const std::string& label : buttons)
        made.push_back(box.addButton(QString::fromStdString(label), QMessageBox::ActionRole));
    if (made.empty())
        return 0;
    box.setEscapeButton(made[static_cast<std::size_t>(escape - 1)]);
    box.setDefaultButton(made[static_cast<std::size_t>(escape - 1)]);
    box.exec();
    for (int i = 0; i < count; ++i)
        if (box.clickedButton() == made[static_cast<std::size_t>(i)])
            return i + 1;
    return escape;
}

} // namespace

int GenericMessagePopup(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                        int escapeButton, const std::string& detail)
{
    return choiceBox(QMessageBox::Question, title, text, buttons, escapeButton, detail);
}

int FileWrittenPopup(const std::string& title, const std::string& text, const std::string& path)
{
    // A folder opens in the desktop's file manager through xdg-open; a
    // desktop without it gets the path alone.
    const bool canOpen = !QStandardPaths::findExecutable("xdg-open").isEmpty();
    std::vector<std::string> buttons{"OK"};
    if (canOpen)
        buttons.emplace_back("Open folder");
    if (choiceBox(QMessageBox::Information, title, text, buttons, 1, path) == 2) {
        const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        return 2;
    }
    return 1;
}

int ConfirmPopup(const std::string& title, const std::string& text)
{
    if (g_responder)
        return g_responder(prompt(Prompt::Confirm, title, text, {}, {}), nullptr) ? 1 : 0;
    finishBackgroundWork(); // the box runs the event loop
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, activeParent());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(Prompt::Kind kind, const std::string& directory, const std::string& defaultName,
                    const std::string& fileType, const std::string& title, std::string* path)
{
    if (g_responder) {
        std::string chosen;
        const int r = g_responder(prompt(kind, title, fileType, directory, defaultName), &chosen);
        if (r && path)
            *path = chosen;
        return r ? 1 : 0;
    }
    finishBackgroundWork(); // the dialog runs the event loop
    const QString start = QString::fromStdString(directory + "/" + defaultName);
    const QString filter = QString::fromStdString(fileType);
    QString chosen;
    if (kind == Prompt::FileSave) {
        // The program asks before it replaces a file, so the dialog does not.
        chosen = QFileDialog::getSaveFileName(activeParent(), QString::fromStdString(title), start, filter, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        // The extension of the file type ("ASCII files(*.txt)" gives .txt)
        // is added when the user typed a name without it.
        const qsizetype star = filter.indexOf(QLatin1String("*."));
        const qsizetype close = filter.indexOf(QLatin1Char(')'), star);
        const QString ext = star >= 0 && close > star ? filter.mid(star + 1, close - star - 1) : QString(".txt");
        if (!chosen.isEmpty() && !chosen.endsWith(ext, Qt::CaseInsensitive))
            chosen += ext;
    } else {
        chosen = QFileDialog::getOpenFileName(activeParent(), QString::fromStdString(title),
                                              QString::fromStdString(directory), filter);
    }
    if (chosen.isEmpty())
        return 0;
    if (path)
        *path = chosen.toStdString();
    return 1;
}

int FilesSelectPopup(const std::string& directory, const std::string& fileType, const std::string& title,
                     std::vector<std::string>* paths)
{
    std::vector<std::string> chosen;
    if (g_responder) {
        std::string lines;
        if (!g_responder(prompt(Prompt::FilesOpen, title, fileType, directory, {}), &lines))
            return 0;
        std::size_t from = 0;
        while (from < lines.size()) {
            std::size_t end = lines.find('\n', from);
            if (end == std::string::npos)
                end = lines.size();
            if (end > from)
                chosen.push_back(lines.substr(from, end - from));
            from = end + 1;
        }
    } else {
        finishBackgroundWork(); // the dialog runs the event loop
        const QStringList files =
            QFileDialog::getOpenFileNames(activeParent(), QString::fromStdString(title),
                                          QString::fromStdString(directory), QString::fromStdString(fileType));
        for (const QString& f : files)
            chosen.push_back(f.toStdString());
    }
    if (chosen.empty())
        return 0;
    if (paths)
        *paths = std::move(chosen);
    return 1;
}

} // namespace rt
