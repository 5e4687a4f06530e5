// The one way into the record store: empty a set, set its information, append
// a point and, for a record file whose date order is known only at its end,
// give a point its time stamp. The parser, the record file and the exchange
// write the store through these alone; the extremes of the statistics follow
// every point.
#pragma once

#include "records/store.h"

// A set's information: what the logger reports after a connect, or the
// header of a record file. The defaults are those of an empty set.
struct RecordSetInfo {
    int deviceId = kDefaultDeviceId;
    char id[12] = {};   // at most 11 characters are kept
    int sampleRate = 0; // seconds between two points
    int length = 0;     // readings, three per point
    char unit = 'C';
    unsigned int start = 0; // time stamp of the first point
};

// Empties the set and forgets its extremes. Any index other than 0 or 1 does
// nothing.
void emptyRecordSet(signed char set);

void setRecordSetInfo(signed char set, const RecordSetInfo& info);
// The device number alone: a saved set is written, and then known, as the
// program's own device.
void setDeviceId(signed char set, int deviceId);

// Appends one point (temperature, CO2, humidity) with its time stamp and
// folds it into the set's extremes. Returns its index, or -1 when the set is
// full (kMaxPoints) and the point was not kept.
int appendPoint(signed char set, unsigned int stamp, double t, double c, double h);

// Sets the time stamp of a point already held.
void setPointStamp(signed char set, int index, unsigned int stamp);
