#include "report/settings_editor.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "report/settings_texts.h"

namespace report {

SettingsEditor::SettingsEditor(const ReportSettings& settings, const ReportHeader* header, QWidget* parent)
        : QWidget(parent), base_(settings)
{
    auto* form = new QFormLayout;
    const auto add = [this, form](const QString& name, const QString& label, const std::string& text) {
        auto* edit = new QLineEdit(QString::fromStdString(text), this);
        edit->setObjectName(name);
        form->addRow(label, edit);
        fields_.emplace_back(name, edit);
    };
    if (header) {
        add("title", "Site or title", header->title);
        add("room", "Room", header->room);
        add("client", "Client", header->client);
        add("surveyor", "Surveyor", header->surveyor);
        notes_ = new QPlainTextEdit(QString::fromStdString(header->notes), this);
        notes_->setObjectName("notes");
        notes_->setMaximumHeight(60);
        form->addRow("Notes", notes_);
    }
    for (const SettingText& t : settingsTexts(settings))
        add(t.key, t.label, t.text);
    problem_ = new QLabel(this);
    problem_->setObjectName("settingsProblem");
    problem_->setStyleSheet("color: #c62828;");
    problem_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(problem_);
}

std::optional<ReportSettings> SettingsEditor::settings()
{
    ReportSettings s = base_;
    for (const SettingText& t : settingsTexts(base_)) {
        const QLineEdit* edit = field(t.key);
        const std::string why = applySettingText(s, t.key, edit->text().trimmed().toStdString());
        if (!why.empty()) {
            problem_->setText(QString::fromStdString(why));
            return std::nullopt;
        }
    }
    problem_->clear();
    return s;
}

ReportHeader SettingsEditor::header() const
{
    ReportHeader h;
    const auto text = [this](const char* name) {
        const QLineEdit* edit = field(name);
        return edit ? edit->text().trimmed().toStdString() : std::string();
    };
    h.title = text("title");
    h.room = text("room");
    h.client = text("client");
    h.surveyor = text("surveyor");
    h.notes = notes_ ? notes_->toPlainText().trimmed().toStdString() : std::string();
    return h;
}

QLineEdit* SettingsEditor::field(const QString& name) const
{
    for (const auto& [n, edit] : fields_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

QString SettingsEditor::problem() const { return problem_->text(); }

} // namespace report
