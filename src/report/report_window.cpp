#include "report/report_window.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "report/json.h"
#include "report/pdf.h"

namespace report {

ReportWindow::ReportWindow(Report report, QWidget* parent) : QDialog(parent), report_(std::move(report))
{
    setWindowTitle("Ventilation report " + QString::fromStdString(report_.loggerId));
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(false);
    // The chart at the screen's own pixel density, so it stays sharp on a
    // scaled desktop.
    const qreal ratio = devicePixelRatioF();
    const QString chartName = "talverion-report://co2-chart";
    QImage chart = co2Chart(report_, QSize(static_cast<int>(640 * ratio), static_cast<int>(300 * ratio)), ratio);
    chart.setDevicePixelRatio(ratio);
    browser_->document()->addResource(QTextDocument::ImageResource, QUrl(chartName), chart);
    browser_->setHtml(reportHtml(report_, chartName, false));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* pdf = buttons->addButton("Save PDF...", QDialogButtonBox::ActionRole);
    QPushButton* json = buttons->addButton("Save JSON...", QDialogButtonBox::ActionRole);
    pdf->setObjectName("savePdf");
    json->setObjectName("saveJson");
    connect(pdf, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(json, &QPushButton::clicked, this, [this] { saveJson(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
    resize(760, 640);

    ask_ = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter);
    };
    tell_ = [this](const QString& message) { QMessageBox::warning(this, windowTitle(), message); };
}

bool ReportWindow::savePdf() { return save("Save the report as PDF", "PDF (*.pdf)", ".pdf", true); }

bool ReportWindow::saveJson() { return save("Save the report as JSON", "JSON (*.json)", ".json", false); }

bool ReportWindow::save(const QString& title, const QString& filter, const char* suffix, bool pdf)
{
    QString path = ask_ ? ask_(title, filter) : QString();
    if (path.isEmpty())
        return false;
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    const std::string why =
        pdf ? writeReportPdf(report_, path.toStdString()) : writeWholeFile(path.toStdString(), reportJson(report_));
    if (why.empty())
        return true;
    if (tell_)
        tell_("Cannot save " + path + ": " + QString::fromStdString(why));
    return false;
}

} // namespace report
