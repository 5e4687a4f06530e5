// The record text file's format, apart from any dialog or view: reading a
// file into a record set and writing set 0, with the header, the rows and the
// value fields.
//
// A record file is plain ASCII with CR LF line ends: six header lines (device
// number, date of saving, identifier, sample rate, record count, unit) and one
// row per point: number, date, time, temperature, CO2, humidity. Error points
// are written as E and the logger's code.
#pragma once

#include <cstdio>

// Lines longer than this are cut when a file is read.
constexpr int kFileLineChars = 78;

extern char lines[84]; // the reader's line buffer

// What reading a file left out.
struct RecordFileRead {
    bool overflow = false; // rows left out because the set was full
    int unreadable = 0;    // rows whose date or time no date order reads
};

// Empties the set and reads an open file into it: the header's information,
// then one point per row up to the first line that is no row, each time stamp
// in the date order that reads most rows. Flags and views are the caller's.
RecordFileRead readRecordSet(std::FILE* file, signed char set);

// Writes set 0 to an open file: the header and one row per point. false when
// any write failed.
bool writeRecordSet(std::FILE* file);

// Writes one value field; a negative result when the write failed.
int BuildFileValStr(std::FILE* file, double value, signed char oneDecimal);
// The reading a value field stands for: E and a code is an error point.
double GetFileVal(const char* word);
