// The parser of the logger's answers: the prompt, identity, parameters and
// record lines.
#pragma once

#include "link/answer_fields.h"

extern char eCmd;
extern char eIdDatalogger[11];
extern char eDeviceName[11];
extern int eLengthDatalogger;
extern int eSampleRateDatalogger;
extern char eUnitDatalogger;
extern int eStartTime;
// Set when the logger sent a damaged record line during the download: the
// line is no measurement, and the download ends as failed.
extern unsigned char eDamagedLine;
extern int eDamagedPoint; // the first damaged line's point, from 1

// Takes the line in rxBuf: an answer awaited by the command in flight, or the
// prompt; anything else is dropped.
void eiPaser();

// The download's progress popup ("Points: N", the bar, the time left) from
// the count of points, when a line changed it since the last call. Called
// once a tick, never from the receive handler: the bar repaints itself at
// once on every new value, which at the line's full speed held the event
// loop for tens of milliseconds.
void showDueProgress();

// What the logger reported last: back to nothing.
void resetParser();
