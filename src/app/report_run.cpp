#include "app/report_run.h"

#include <cstdio>

#include "app/exit_codes.h"
#include "app/window_commands.h"
#include "archive/precision.h"
#include "files/record_file.h"
#include "records/store.h"
#include "report/settings_texts.h"
#include "rt/popup.h"
#include "rt/system.h"

namespace {

constexpr const char* kReportTitle = "Ventilation report";

bool holdsReadings(int set) { return (set == 0 ? fileFirst : fileSecond) && loggedLength[set] > 0; }

} // namespace

std::string askReportFile(const std::string& title, const std::string& fileType, const std::string& name)
{
    return askFileToWrite(title, fileType, name);
}

int writeReportOfRun(report::ReportInput input, const HeadlessOptions& options, int done)
{
    input.header.title = options.reportTitle;
    input.header.client = options.reportClient;
    input.header.surveyor = options.reportSurveyor;
    input.header.notes = options.reportNotes;
    const report::FilesOutcome out =
        report::writeReportFiles(input, reportSettingsFor(options), options.reportPdf, options.reportJson);
    if (out.end != report::FilesOutcome::Written) {
        std::fprintf(stderr, "Report not written: %s.\n", out.why.c_str());
        // A set or range with no reading to report on is the input's fault.
        return out.end == report::FilesOutcome::NoFigures ? kExitInputUnreadable : kExitNotWritten;
    }
    for (const std::string* path : {&options.reportJson, &options.reportPdf})
        if (!path->empty())
            std::fprintf(stderr, "Saved %s.\n", path->c_str());
    return done;
}

report::ReportInput reportInputOfSet(signed char set)
{
    report::ReportInput in;
    in.loggerId = eId[set];
    in.intervalS = eSampleRate[set];
    in.unit = eUnit[set] == 'F' || eUnit[set] == 'f' ? 'F' : 'C';
    const int n = loggedLength[set];
    in.readings.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        // At the precision the record file writes and the archive keeps,
        // so that a reading at a limit is judged as the file shows it and
        // the set's report is the archive's of the same readings.
        in.readings.push_back(report::Reading{rtcPtr[set][i], archive::tenths(vTemPtr[set][i]),
                                              archive::wholePpm(vTem2Ptr[set][i]), archive::tenths(vRhPtr[set][i])});
    return in;
}

report::ReportSettings reportSettingsFor(const HeadlessOptions& options)
{
    report::ReportSettings settings = report::programSettings();
    if (!options.reportLimits.empty())
        settings.limitsPpm = options.reportLimits;
    if (!options.reportOccupied.empty())
        if (auto parsed = report::OccupiedHours::parse(options.reportOccupied))
            settings.occupied = *parsed.value;
    for (const auto& [key, text] : options.reportSettingTexts)
        report::applySettingText(settings, key, text); // checked when the command line was read
    return settings;
}

void ReportCallBack(int, int, void*, int)
{
    const bool first = holdsReadings(0);
    const bool second = holdsReadings(1);
    if (!first && !second) {
        rt::MessagePopup(kReportTitle, "No record set holds readings. Download the logger or load a record file, "
                                       "then ask for the report.");
        return;
    }
    signed char set = first ? 0 : 1;
    if (first && second) {
        const int chosen = rt::GenericMessagePopup(kReportTitle, "Both record sets hold readings. Report on which set?",
                                                   {"Set 1", "Set 2", "Cancel"}, 3);
        if (chosen == 3)
            return;
        set = static_cast<signed char>(chosen - 1);
    }
    const report::ReportInput input = reportInputOfSet(set);
    const std::string why =
        report::openReportWindow(input, report::programSettings(), askReportFile,
                                 [](const std::string& message) { rt::MessagePopup(kReportTitle, message); });
    if (!why.empty())
        rt::MessagePopup(kReportTitle, "Set " + std::to_string(set + 1) + " gives no report: " + why + ".");
}
