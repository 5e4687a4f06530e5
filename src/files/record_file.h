// The record file commands: save set 0, load a file into set 0 or set 1, with
// their dialogs, messages and the refresh of the views. The format itself is
// files/record_format.h.
#pragma once

#include <string>

#include "files/record_format.h"

// What writing a record file came to.
enum class RecordFileWrite {
    Written,   // the whole file is on disk
    NotOpened, // the new file could not be created
    Failed,    // a write, the flush, the sync or the rename failed
};

// Writes set 0 to the path exactly as Save does (device number, header and
// rows), whole or not at all: a failure leaves a file that was there as it
// was and nothing beside it. On failure *error holds the C library's error
// number. Save's dialogs, messages and flags are the caller's.
RecordFileWrite writeRecordFile(const char* path, int* error);

// A file name a user recognises a recording by: the logger's ID and the
// date of its first reading, and of its last when that is another day
// ("TV-316_2025-03-01", "TV-316_2025-03-01_to_2025-03-07"). Characters a file
// name should not carry become "_"; no ID gives "logger".
std::string recordingFileName(const std::string& loggerId, unsigned int first, unsigned int last);

void SaveFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void LoadFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Loads the record file at `path` into set 0 or 1 as the Load command does
// once its dialog has given the file: the same checks, messages and refresh,
// and the file goes to the top of the recent files. The unsaved-download
// question is the caller's. False when nothing was read: the set, its flag
// and its name stay as they were then.
bool loadRecordFile(const std::string& path, signed char set);
// A recent file of the File menu: loads it into set 0 as the load command
// does; a file that is gone is taken off the list with a message.
void RecentFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Reads the file named by fileName into the set, tells the user how that
// went and refreshes every view. 0 when the whole file was read (whether or
// not it holds as many points as its header counts), 1 when only part of it
// was (a damaged line, more rows than a set holds, or times that could not
// be read), -1 when it could not be opened or holds no record set: the set
// is untouched then.
int load_file(signed char set);
// What the last load_file left out, in words ("5333 of 6000 rows loaded; a
// set holds 5333 points."); empty when it read the whole file.
const std::string& lastPartialRead();
