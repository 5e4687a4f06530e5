#include "app/settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "app/window_place.h"
#include "chart/chart_export.h"
#include "files/recent_files.h"
#include "history/limits.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "records/clock.h"
#include "records/limits.h"
#include "report/hookup.h"
#include "report/settings_texts.h"
#include "rt/ini.h"
#include "rt/popup.h"
#include "rt/serial.h"
#include "rt/system.h"

LocalSettings sLocal = {};
ArchiveSettings sArchive;

void saveString(const char* source, char* destination, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t n = std::strlen(source);
    if (n >= size)
        n = size - 1; // a longer text is cut, never written past the field
    std::memcpy(destination, source, n);
    destination[n] = '\0';
}

namespace {

using namespace ini_keys;

void iniError(const std::string& path, const std::string& text) { rt::MessagePopup(path, text); }

void readGeneral(rt::IniText ini)
{
    const char* value = nullptr;
    if (rt::Ini_GetPointerToRawString(ini, kGeneral, kRetrievePath, &value) > 0)
        saveString(value, sLocal.retrievePath, sizeof sLocal.retrievePath);
    if (rt::Ini_GetPointerToRawString(ini, kGeneral, kSavePath, &value) > 0)
        saveString(value, sLocal.savePath, sizeof sLocal.savePath);
    if (rt::Ini_GetPointerToRawString(ini, kGeneral, kDateFormat, &value) > 0) {
        if (strcasecmp(value, "Y-M-D") == 0)
            dateFormat = 2;
        else if (strcasecmp(value, "D-M-Y") == 0)
            dateFormat = 1;
        else
            dateFormat = 0;
    }
}

// Reads one integer setting at start-up, or at exit puts the program's value
// into the object when the file holds another one (or none). Returns 1 when
// the object was changed.
int syncInt(rt::IniText ini, signed char mode, const char* section, const char* key, int& value)
{
    int stored = 0;
    const bool found = rt::Ini_GetInt(ini, section, key, &stored) > 0;
    if (mode == 0) {
        if (found)
            value = stored;
        return 0;
    }
    if (found && stored == value)
        return 0;
    rt::Ini_PutInt(ini, section, key, value);
    return 1;
}

// [Archive] is optional: without it the default archive file is used. A
// Deadline that is no whole number of seconds from 1 to 3600 keeps 60 and
// says so.
void readArchive(rt::IniText ini, const std::string& path)
{
    sArchive = ArchiveSettings{};
    const char* value = nullptr;
    if (rt::Ini_GetPointerToRawString(ini, kArchive, kArchiveDatabase, &value) > 0)
        sArchive.database = value;
    int enabled = 1;
    if (rt::Ini_GetInt(ini, kArchive, kArchiveEnabled, &enabled) > 0)
        sArchive.enabled = enabled != 0;
    if (rt::Ini_GetPointerToRawString(ini, kArchive, kArchiveDeadline, &value) > 0) {
        char* end = nullptr;
        const long seconds = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && seconds >= 1 && seconds <= 3600)
            sArchive.deadlineSeconds = static_cast<int>(seconds);
        else
            iniError(path, std::string("[") + kArchive + "] " + kArchiveDeadline + " = " + value +
                               ": not a number of seconds from 1 to 3600. The archive uses 60.");
    }
}

// [Chart] ExportHeader: read at start-up; written at exit only where the
// file has the key or the user turned the header on, so that a file
// without [Chart] does not grow one for the default.
int syncChart(rt::IniText ini, signed char mode)
{
    int stored = 0;
    const bool found = rt::Ini_GetInt(ini, kChart, kChartExportHeader, &stored) > 0;
    if (mode == 0) {
        exportChartHeader = found && stored != 0;
        return 0;
    }
    if (!found && !exportChartHeader)
        return 0;
    int value = exportChartHeader ? 1 : 0;
    return syncInt(ini, mode, kChart, kChartExportHeader, value);
}

// [Report] as read at start-up: the exit writes back only what the user
// changed in the report window since.
std::vector<report::SettingText> reportTextsRead;

// The report's settings: the defaults, changed by the keys that are there. A
// bad key keeps its default and says so, naming the key, what is wrong and
// the value used.
void readReport(rt::IniText ini, const std::string& path)
{
    report::ReportSettings& s = report::programSettings();
    for (const report::SettingText& t : report::settingsTexts(s)) {
        const char* value = nullptr;
        if (rt::Ini_GetPointerToRawString(ini, kReport, t.key, &value) <= 0)
            continue;
        const std::string why = report::applySettingText(s, t.key, value);
        if (!why.empty())
            iniError(path, std::string("[") + kReport + "] " + t.key + " = " + value + ": " + why +
                               ". The report uses " + (t.text.empty() ? std::string("none") : t.text) + ".");
    }
    reportTextsRead = report::settingsTexts(s);
}

int writeReport(rt::IniText ini)
{
    int changed = 0;
    const std::vector<report::SettingText> now = report::settingsTexts(report::programSettings());
    for (std::size_t i = 0; i < now.size(); ++i)
        if (i >= reportTextsRead.size() || now[i].text != reportTextsRead[i].text) {
            rt::Ini_PutRawString(ini, kReport, now[i].key, now[i].text);
            changed = 1;
        }
    return changed;
}

// [History] ComfortBands as read at start-up: the exit writes it back only
// when the user changed it in the History window since.
bool historyComfortRead = false;
// [History] CO2Limits, where the History window kept CO2 limits of its own
// before they became the one setting [Report] Limits: read once, said at
// start-up, and left out of the file when the program ends.
bool oldHistoryLimitsFound = false;

void readOldHistoryLimits(rt::IniText ini)
{
    const char* value = nullptr;
    oldHistoryLimitsFound = rt::Ini_GetPointerToRawString(ini, kHistory, kHistoryCo2Limits, &value) > 0;
    if (!oldHistoryLimitsFound)
        return;
    report::ReportSettings& s = report::programSettings();
    const std::string old = std::string("[") + kHistory + "] " + kHistoryCo2Limits + " = " + value;
    const std::string one = std::string("[") + kReport + "] " + kReportLimits + " = ";
    const char* current = nullptr;
    std::string why;
    std::string text;
    if (rt::Ini_GetPointerToRawString(ini, kReport, kReportLimits, &current) > 0) {
        text =
            old + " is no longer read: the History window and the report use " + one + co2LimitsText(s.limitsPpm) + ".";
    } else if (const auto limits = parseCo2Limits(value, &why)) {
        s.limitsPpm = *limits;
        text = old + " is now " + one + co2LimitsText(*limits) +
               ", the CO2 limits of the History window and the report; the program keeps them there from now on.";
    } else {
        text = old + ": " + why + ". It is no longer read: the History window and the report use " + one +
               co2LimitsText(s.limitsPpm) + ".";
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void readHistory(rt::IniText ini)
{
    history::HistoryOptions& o = history::options();
    o = history::HistoryOptions{};
    int comfort = 0;
    if (rt::Ini_GetInt(ini, kHistory, kHistoryComfortBands, &comfort) > 0)
        o.comfortBands = comfort != 0;
    historyComfortRead = o.comfortBands;
    readOldHistoryLimits(ini);
}

int writeHistory(rt::IniText ini)
{
    int changed = 0;
    if (oldHistoryLimitsFound) {
        rt::Ini_RemoveItem(ini, kHistory, kHistoryCo2Limits);
        oldHistoryLimitsFound = false;
        changed = 1;
    }
    if (history::options().comfortBands != historyComfortRead) {
        rt::Ini_PutInt(ini, kHistory, kHistoryComfortBands, history::options().comfortBands ? 1 : 0);
        changed = 1;
    }
    return changed;
}

// Keys COM1 ... COM16 name the device behind a port number, where the
// default table does not fit the PC (a USB adapter, the logger simulator).
void readPortDevices(rt::IniText ini)
{
    for (int port = 1; port <= 16; ++port) {
        const char* value = nullptr;
        const std::string key = "COM" + std::to_string(port);
        if (rt::Ini_GetPointerToRawString(ini, kCOMPort, key, &value) > 0 && *value)
            rt::setPortDevice(port, value);
    }
}

// The user's own settings file is made on the first run from the file the
// program ships. When there is none to copy, or the copy fails, the file
// stays missing and reading it reports that, as for any missing file.
void provideSettingsFile(const std::string& path)
{
    if (rt::fileExists(path))
        return;
    const std::string shipped = rt::findDataFile(kFileName, kFolderName);
    if (shipped != path && rt::fileExists(shipped))
        rt::copyFileNew(shipped, path);
}

} // namespace

std::string settingsFilePath()
{
    const std::string dir = rt::GetProjectDir();
    std::string beside = rt::MakePathname(dir, kFileName);
    // An installed program's folder (/usr/bin) is not the user's to write; a
    // file there that could not be saved would lose every change.
    if (rt::fileExists(beside) && rt::dirWritable(dir))
        return beside;
    return rt::MakePathname(rt::userConfigDir(kFolderName), kFileName);
}

std::string archiveOffText()
{
    return "The archive is turned off: [" + std::string(kArchive) + "] " + kArchiveEnabled + " = 0 in " +
           settingsFilePath() + ".";
}

void load_iniFile(signed char mode)
{
    const std::string path = settingsFilePath();
    if (mode == 0) {
        provideSettingsFile(path);
        // Whatever the file holds or lacks, the report starts from its
        // defaults (copied from one object: gcc 12 at -O3 takes the fields of
        // a temporary for uninitialised, -Wmaybe-uninitialized).
        static const report::ReportSettings kDefaults;
        report::programSettings() = kDefaults;
        reportTextsRead = report::settingsTexts(report::programSettings());
    }
    rt::IniText ini = rt::Ini_New(1);
    if (rt::Ini_ReadFromFile(ini, path) != 0) {
        iniError(path, "ERROR 601: Error reading ini file !");
        rt::Ini_Dispose(ini);
        return;
    }
    int changed = 0;
    if (rt::Ini_NumberOfSections(ini) <= 0) {
        iniError(path, "ERROR 603: Error reading ini sections !");
    } else {
        if (rt::Ini_NumberOfItems(ini, kGeneral) > 0)
            readGeneral(ini);
        else
            iniError(path, "ERROR 602: Error reading [General] items !");

        if (rt::Ini_NumberOfItems(ini, kCOMPort) > 0) {
            if (mode == 0) {
                syncInt(ini, mode, kCOMPort, kCOMPortNo, portNo);
                keptPortNo = portNo;
                readPortDevices(ini);
            } else {
                // The user's port, not wherever a search ended up.
                int kept = keptPortNo >= 1 && keptPortNo <= 16 ? keptPortNo : portNo;
                changed |= syncInt(ini, mode, kCOMPort, kCOMPortNo, kept);
            }
        } else
            iniError(path, "ERROR 602: Error reading [COMPort] items !");

        if (rt::Ini_NumberOfItems(ini, kDataLoggerSET) > 0)
            changed |= syncInt(ini, mode, kDataLoggerSET, kSampleRate, lpSampleRate);
        else
            iniError(path, "ERROR 602: Error reading [DataLoggerSET] items !");

        // [Window] is optional: without it the window opens centred.
        if (mode == 0) {
            readWindowPlace(ini);
            readArchive(ini, path);
            readReport(ini, path);
            readHistory(ini);
        } else {
            changed |= writeWindowPlace(ini);
            changed |= writeHistory(ini);
            changed |= writeReport(ini);
        }
        changed |= syncRecentFiles(ini, mode);
        changed |= syncChart(ini, mode);
    }
    // A failed write at exit is not reported: the program is ending and the
    // user can do nothing about it any more.
    if (mode == 1 && changed)
        rt::Ini_WriteToFile(ini, path);
    rt::Ini_Dispose(ini);
}
