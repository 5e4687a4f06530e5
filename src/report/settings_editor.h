// The report's settings as fields to edit (limits, outdoor level, bands,
// occupied hours, closed days, profile, ventilation, daily table), and,
// where a report is shown, its header (title, room, client, surveyor,
// notes). Each field takes the text form of its [Report] key; a wrong one is
// named below the fields and nothing is taken.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "report/input.h"
#include "report/settings.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace report {

class SettingsEditor : public QWidget {
    Q_OBJECT
public:
    // header: the fields of the report's header too; nullptr for none.
    SettingsEditor(const ReportSettings& settings, const ReportHeader* header, QWidget* parent = nullptr);

    // The settings of the fields, or nothing (and the problem shown) when a
    // field is wrong.
    std::optional<ReportSettings> settings();
    ReportHeader header() const;

    // The field of a [Report] key ("Occupied") or of a header field
    // ("title", "room", "client", "surveyor"); nullptr for another name.
    QLineEdit* field(const QString& name) const;
    QPlainTextEdit* notesField() const { return notes_; }
    QString problem() const;

private:
    ReportSettings base_;
    std::vector<std::pair<QString, QLineEdit*>> fields_;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace report
