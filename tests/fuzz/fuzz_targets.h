// The fuzz targets: each takes one input of any bytes, runs it through one
// part of the program and aborts with a message when the part breaks one of
// its rules. libFuzzer calls them through its entry point; the replay driver
// calls them on the committed corpora in every build.
#pragma once

#include <cstddef>
#include <cstdint>

using FuzzTarget = int (*)(const std::uint8_t* data, std::size_t size);

// A record file read, written, read and written again: both writes give the
// same bytes.
int fuzzRecordFile(const std::uint8_t* data, std::size_t size);
// A settings file read, port number and sample rate changed and written back:
// every other item keeps its section, key and value.
int fuzzSettingsFile(const std::uint8_t* data, std::size_t size);
// A text offered as the logger's ID: accepted exactly when it has at most 11
// characters, all visible ASCII.
int fuzzLoggerId(const std::uint8_t* data, std::size_t size);
// Answer lines cut into fields by the readers of the logger's answers: no
// field reader runs past its line.
int fuzzAnswerFields(const std::uint8_t* data, std::size_t size);

// A file read as the program's CSV export, as the import into the archive
// reads it: refused whole, or every row a time of 2000 to 2099 and readings
// a file holds; what it took, written by the export's writer, reads back
// as the same kinds of readings at the same times and writes the same bytes.
int fuzzCsvImport(const std::uint8_t* data, std::size_t size);

// A logger ID of any bytes through the report's figures and JSON: the JSON
// is valid UTF-8 and parses, and an ID that is UTF-8 comes back as it was.
int fuzzReportJson(const std::uint8_t* data, std::size_t size);

// Lines from the logger and presses of Info, Download and Quit through the
// parser and the exchange on the real panels, the timer ticked by hand.
int fuzzExchangeLines(const std::uint8_t* data, std::size_t size);

// Puts the line that starts at `at` into rxBuf and rxLen, cut as the port's
// line read cuts it: at a carriage return (consumed) or after 1024 bytes.
// Returns where the next line starts.
std::size_t takeWireLine(const std::uint8_t* data, std::size_t size, std::size_t at);

// Aborts with `what` when `ok` is false: the fuzzer keeps the input as a
// finding, the replay fails.
void fuzzCheck(bool ok, const char* what);
