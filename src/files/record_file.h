// The record text file: save set 0, load a file into set 0 or set 1.
//
// A record file is plain ASCII with CR LF line ends: six header lines (device
// number, date of saving, identifier, sample rate, record count, unit) and one
// row per point: number, date, time, temperature, CO2, humidity. Error points
// are written as E and the logger's code.
#pragma once

#include <cstdio>
#include <ctime>

// Lines longer than this are cut when a file is read.
constexpr int kFileLineChars = 78;

extern char lines[84];            // the loader's line buffer
extern std::tm currDateTime;      // now, for the proposed name of a save
extern char dateTimeBuffer[32];   // the proposed name without ".txt"
extern int bufferLen;             // its length

void SaveFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void LoadFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Reads the file named by fileName into the set and refreshes every view.
// 0 when the file was read (whether or not it was complete), -1 when it
// could not be opened: the set is untouched then.
int load_file(signed char set);
// Writes one value field; a negative result when the write failed.
int BuildFileValStr(std::FILE* file, double value, signed char oneDecimal);
double GetFileVal(const char* word);

// Writes set 0 to an open file: the header and one row per point. false when
// any write failed.
bool writeRecordSet(std::FILE* file);
