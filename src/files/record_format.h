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
#include <string>
#include <vector>

#include "records/intake.h"

// Lines longer than this are cut when a file is read.
constexpr int kFileLineChars = 78;

extern char lines[84]; // the reader's line buffer

// What reading a file came to.
struct RecordFileRead {
    std::string refusal;   // why the file was not read; empty when it was
    int rows = 0;          // rows read into the set
    int fileRows = 0;      // lines after the header that hold anything
    int damagedLine = 0;   // the first line (from 1) that is no row: it and the rows after it are left out
    bool overflow = false; // rows left out because the set was full
    int unreadable = 0;    // rows whose date or time no date order reads (shown at the clock's first second)
    bool partial() const { return damagedLine != 0 || overflow; }
};

// Reads an open file into the set. A file is read when it starts with a
// record file's header (six lines, the first "#" and the device number) and
// holds at least one row; the set is then emptied and gets the header's
// information and one point per row up to the first damaged line or the
// set's capacity, each time stamp in the date order that reads most rows.
// A row is damaged when it does not hold a row number and five words, or a
// value word is neither E and a code nor a number not below the lowest
// measurement; an empty line with rows after it is damage too. A file that
// is not read leaves the set exactly as it was, with the reason in refusal.
// Flags and views are the caller's.
RecordFileRead readRecordSet(std::FILE* file, signed char set);

// One row of a file as read: its time stamp in the file's date order, and
// the three readings as the set would hold them.
struct RecordFilePoint {
    unsigned int stamp = 0; // 0 when no date order reads the row's date and time
    bool readable = true;
    double temperature = 0;
    double co2 = 0;
    double humidity = 0;
};

// A whole record file read into values, apart from the record sets: the
// header's information and the rows, with what reading came to.
struct RecordFileContent {
    RecordFileRead read; // refusal set: nothing else holds anything
    RecordSetInfo info;
    std::vector<RecordFilePoint> points;
};

// Reads an open file exactly as readRecordSet does (the same refusals, the
// same rows, the same capacity of a set), but into a value and under the
// date order `configuredOrder` in place of the user's: it touches no global,
// so that the archive's import can read files on a thread of its own.
RecordFileContent parseRecordFile(std::FILE* file, unsigned char configuredOrder);

// "N of M rows loaded; line L is damaged." or "...; a set holds 5333
// points." for a file read in part; empty for one read whole.
std::string partialReadText(const RecordFileRead& read);

// Writes set 0 to an open file: the header and one row per point. false when
// any write failed.
bool writeRecordSet(std::FILE* file);

// Writes one value field; a negative result when the write failed.
int BuildFileValStr(std::FILE* file, double value, signed char oneDecimal);
// The reading a value field stands for: E and a code is an error point.
double GetFileVal(const char* word);
