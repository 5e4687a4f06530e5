// The choice of a logger and a range of its history in the archive, for the
// report of that range. The program fills it with the loggers the archive
// holds; the user picks one and the range, and the program reads those
// readings from the archive.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "report/input.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace report {

class SettingsEditor;

class RangeDialog : public QDialog {
    Q_OBJECT
public:
    // Called once: with the pick when the user asks for the report, with
    // nothing when the dialog is closed without one.
    using Picked = std::function<void(const std::optional<RangePick>&)>;

    RangeDialog(std::vector<ArchivedLogger> loggers, Picked picked, QWidget* parent = nullptr);

    QComboBox* loggerBox() const { return logger_; }
    QDateTimeEdit* fromEdit() const { return from_; }
    QDateTimeEdit* toEdit() const { return to_; }
    SettingsEditor* settingsEditor() const { return settings_; }
    // Sets the range, as clock values, as the user would.
    void setRange(std::uint32_t from, std::uint32_t to);
    // The Report button: false (and the reason beside the button) when the
    // range is empty.
    bool pick();

    void done(int result) override;

private:
    void loggerChosen(int index);

    std::vector<ArchivedLogger> loggers_;
    Picked picked_;
    QComboBox* logger_ = nullptr;
    QLabel* history_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* problem_ = nullptr;
    SettingsEditor* settings_ = nullptr;
};

// The last week of a history, as the choice proposes it: from the midnight
// six days before the last reading's day up to the midnight after it, but
// not from before the first reading's day.
RangePick lastWeekOf(const ArchivedLogger& logger);

} // namespace report
