// The record file commands: save set 0, load a file into set 0 or set 1, with
// their dialogs, messages and the refresh of the views. The format itself is
// files/record_format.h.
#pragma once

#include <ctime>
#include <string>

#include "files/record_format.h"

extern std::tm currDateTime;    // now, for the proposed name of a save
extern char dateTimeBuffer[32]; // the proposed name without ".txt"
extern int bufferLen;           // its length

void SaveFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void LoadFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// A recent file of the File menu: loads it into set 0 as the load command
// does; a file that is gone is taken off the list with a message.
void RecentFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Loads the file at `path` into the set as the load command does after its
// dialog: marks the set as holding data, reads it, refreshes the views and
// puts the file at the top of the recent files. 0 when the file was read,
// -1 when it could not be opened (the set, its flag and fileName stay).
int loadRecordFile(signed char set, const std::string& path);
// Reads the file named by fileName into the set and refreshes every view.
// 0 when the file was read (whether or not it was complete), -1 when it
// could not be opened: the set is untouched then.
int load_file(signed char set);
