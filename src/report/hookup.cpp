#include "report/hookup.h"

#include <QString>

#include "report/figures.h"
#include "report/json.h"
#include "report/pdf.h"
#include "report/report_window.h"

namespace report {

ReportSettings& programSettings()
{
    static ReportSettings settings;
    return settings;
}

FilesOutcome writeReportFiles(const ReportInput& input, const ReportSettings& settings, const std::string& pdfPath,
                              const std::string& jsonPath)
{
    const Parsed<Report> figures = computeReport(input, settings);
    if (!figures)
        return {FilesOutcome::NoFigures, figures.error};
    const Report& report = *figures.value;
    if (!jsonPath.empty())
        if (const std::string why = writeWholeFile(jsonPath, reportJson(report)); !why.empty())
            return {FilesOutcome::NotWritten, jsonPath + ": " + why};
    if (!pdfPath.empty())
        if (const std::string why = writeReportPdf(report, pdfPath); !why.empty())
            return {FilesOutcome::NotWritten, pdfPath + ": " + why};
    return {};
}

namespace {

// "PDF (*.pdf)" as the program's file box names the same type.
std::string fileTypeOf(const QString& filter)
{
    return filter.startsWith("PDF") ? "PDF documents(*.pdf)" : "JSON files(*.json)";
}

} // namespace

std::string openReportWindow(const ReportInput& input, const ReportSettings& settings, const AskFileName& ask,
                             const Tell& tell)
{
    // A full logger (5333 points) takes a few milliseconds of figures, so
    // the window is made on the event thread.
    Parsed<Report> figures = computeReport(input, settings);
    if (!figures)
        return figures.error;
    auto* window = new ReportWindow(std::move(*figures.value));
    window->setObjectName("reportWindow");
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (ask)
        window->setFileNameAsker([ask](const QString& title, const QString& filter) {
            return QString::fromStdString(ask(title.toStdString(), fileTypeOf(filter)));
        });
    if (tell)
        window->setTeller([tell](const QString& message) { tell(message.toStdString()); });
    window->show();
    return {};
}

} // namespace report
