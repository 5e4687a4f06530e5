// The report in the window: the same tables and chart as the PDF, with
// buttons that save the PDF and the JSON. The program opens it from
// Chart > Report... with the figures already computed.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "report/figures.h"

class QTextBrowser;

namespace report {

class ReportWindow : public QDialog {
public:
    // Asks for the name of a file to save (title, file-type filter); empty
    // when the user cancels. The default is Qt's save dialog; the program
    // passes its own file box, tests a scripted answer.
    using AskFileName = std::function<QString(const QString& title, const QString& filter)>;
    // Tells the user why a file could not be saved.
    using Tell = std::function<void(const QString& message)>;

    explicit ReportWindow(Report report, QWidget* parent = nullptr);

    void setFileNameAsker(AskFileName ask) { ask_ = std::move(ask); }
    void setTeller(Tell tell) { tell_ = std::move(tell); }

    const Report& report() const { return report_; }
    QTextBrowser* browser() const { return browser_; }

    // What the buttons do; true when a file was written.
    bool savePdf();
    bool saveJson();

private:
    bool save(const QString& title, const QString& filter, const char* suffix, bool pdf);

    Report report_;
    QTextBrowser* browser_ = nullptr;
    AskFileName ask_;
    Tell tell_;
};

} // namespace report
