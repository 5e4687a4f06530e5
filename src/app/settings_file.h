// The settings file local.ini: read once at start-up, changed port number
// and sample rate written back at exit. Where it lives: settingsFilePath().
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kPathChars = 260; // 259 characters and the terminator

struct LocalSettings {
    char retrievePath[kPathChars];
    char savePath[kPathChars];
};
extern LocalSettings sLocal;

// [Archive] of the settings file: which database keeps the readings
// (docs/archive.md) and whether complete downloads go into it. Read at
// start-up only; the program never writes them back.
struct ArchiveSettings {
    std::string database;
    bool enabled = true;
    int deadlineSeconds = 60; // PostgreSQL: the most one exchange with the server may take
};
extern ArchiveSettings sArchive;

// Sections and keys of the settings file.
namespace ini_keys {
inline constexpr const char* kFileName = "local.ini";
inline constexpr const char* kFolderName = "talverion"; // under the user's config folder
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kRetrievePath = "File Retrieve Path";
inline constexpr const char* kSavePath = "File Save Path";
inline constexpr const char* kDateFormat = "Date Format";
inline constexpr const char* kCOMPort = "COMPort";
inline constexpr const char* kCOMPortNo = "COMPortNo";
inline constexpr const char* kDataLoggerSET = "DataLoggerSET";
inline constexpr const char* kSampleRate = "SampleRate";
inline constexpr const char* kArchive = "Archive";
inline constexpr const char* kArchiveDatabase = "Database";       // empty: the default SQLite file
inline constexpr const char* kArchiveEnabled = "Enabled";         // 0: downloads are not archived
inline constexpr const char* kArchiveDeadline = "Deadline";       // seconds; PostgreSQL only
inline constexpr const char* kChart = "Chart";                    // optional, defaults when absent
inline constexpr const char* kChartExportHeader = "ExportHeader"; // 1: SVG and PDF of the chart carry a header
inline constexpr const char* kReport = "Report"; // the ventilation report; optional, defaults when absent
inline constexpr const char* kReportLimits = "Limits";
inline constexpr const char* kReportOutdoor = "OutdoorCO2";
inline constexpr const char* kReportTemperature = "TemperatureBand";
inline constexpr const char* kReportHumidity = "HumidityBand";
inline constexpr const char* kReportOccupied = "Occupied";
inline constexpr const char* kHistory = "History";            // the History window; optional, defaults when absent
inline constexpr const char* kHistoryCo2Limits = "CO2Limits"; // an older home of [Report] Limits, read once
inline constexpr const char* kHistoryComfortBands = "ComfortBands"; // 1: the comfort bands are shown
} // namespace ini_keys

// The settings file of this run: local.ini next to the executable when it is
// there and its folder is writable (a build tree, a portable folder);
// otherwise the user's own local.ini under $XDG_CONFIG_HOME/talverion
// (~/.config/talverion), which start-up makes from the shipped default.
std::string settingsFilePath();

// What every Archive item (History... included) says while [Archive]
// Enabled = 0: the one text, naming the settings file of this run.
std::string archiveOffText();

// mode 0 reads the settings, mode 1 writes changed ones back.
void load_iniFile(signed char mode);

// Copies a zero-terminated text into a buffer of `size` bytes, cutting it
// short if it does not fit; the result is always terminated.
void saveString(const char* source, char* destination, std::size_t size);
