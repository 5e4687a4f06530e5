#include "history/overlay_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "history/samples.h"

namespace history {

std::optional<OverlayChoice> askOverlayRange(QWidget* parent, const QStringList& loggers, int current, double viewLower,
                                             double viewUpper)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Overlay a second range");
    auto* form = new QFormLayout(&dialog);
    auto* logger = new QComboBox(&dialog);
    logger->addItems(loggers);
    logger->setCurrentIndex(current);
    auto* start = new QDateTimeEdit(&dialog);
    start->setTimeSpec(Qt::UTC);
    start->setDisplayFormat("yyyy-MM-dd HH:mm");
    start->setCalendarPopup(true);
    // By default the range just before the view: a week before and a week after a change.
    const double length = viewUpper - viewLower;
    start->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(viewLower - length), Qt::UTC));
    form->addRow("Logger:", logger);
    form->addRow("Its range starts at:", start);
    form->addRow(
        new QLabel("It is drawn dashed from the start of the view on, shifted by the time between the starts."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || logger->currentIndex() < 0)
        return std::nullopt;
    return OverlayChoice{logger->currentIndex(), clockOfX(static_cast<double>(start->dateTime().toSecsSinceEpoch()))};
}

} // namespace history
