// A record set as CSV, for spreadsheets and scripts: no dialog, no view, so
// that a menu command and a run without a window write the same file.
//
// UTF-8 (in practice ASCII), comma-separated, lines ended by CR LF, one
// heading row and one row per point:
//
//   point,time,temperature_degC,temperature_error,co2_ppm,co2_error,
//   humidity_pct,humidity_error,logger_id,interval_s,record_count,device
//
// time is ISO 8601 local time with the PC's UTC offset at that time
// (2024-01-31T14:25:30+01:00); temperature_degF in place of temperature_degC
// for a set recorded in Fahrenheit. Numbers carry a decimal point whatever
// the desktop's language, with the record file's precision (one decimal,
// CO2 whole ppm). An error point leaves its value cell empty and puts the
// logger's code (E05) in the channel's error column. The set's information
// stands in the last four columns of every row. The cells are written by
// the export's one writer (records/csv_columns), which the archive's export
// of a logger's history uses too.
#pragma once

#include <string>

// Results of writeCsvFile.
constexpr int kCsvOk = 0;
constexpr int kCsvBadSet = -1;       // no such record set
constexpr int kCsvCannotCreate = -2; // the folder or the file cannot be written
constexpr int kCsvWriteFailed = -3;  // a write failed (disk full): nothing is left behind

// The CSV text of a record set (0 or 1); empty for any other index.
std::string recordSetCsv(signed char set);

// Writes the set's CSV to `path`: into a new file beside it, renamed over
// `path` only when complete, so a failure never leaves a partial file and
// never harms a file that was there. 0 or one of the codes above; *reason
// gets the system's words for a failure when asked for.
int writeCsvFile(signed char set, const std::string& path, std::string* reason = nullptr);

// A clock value as ISO 8601 local time with the UTC offset the PC's time
// zone gives it. Wall-clock times that occur twice when clocks go back take
// the earlier offset (summer time); times skipped when clocks go forward
// take the offset before the change.
std::string isoLocalTime(unsigned int clockValue);
