/*
 * Fills record sets 0 and 1: a set is emptied, given its logger's details, then extended point by
 * point, with loggedLength as the next free index. Other set numbers are ignored or answered with
 * -1.
 */
#include "records/intake.h"

#include <cstdio>

#include "records/stats.h"

void emptyRecordSet(signed char set)
{
    if (set < 0 || set > 1)
        return;
    clearFile_InfoData(set);
    fileMinMax_Init(set);
}

void setRecordSetInfo(signed char set, const RecordSetInfo& info)
{
    if (set < 0 || set > 1)
        return;
    currDeviceId[set] = info.deviceId;
    std::snprintf(eId[set], sizeof eId[set], "%s", info.id);
    eSampleRate[set] = info.sampleRate;
    eLength[set] = info.length;
    eUnit[set] = info.unit;
    // Slot 0 holds the start time until the first appended point puts its own stamp there.
    if (rtcPtr[set])
        rtcPtr[set][0] = info.start;
}

void setDeviceId(signed char set, int deviceId)
{
    if (set >= 0 && set <= 1)
        currDeviceId[set] = deviceId;
}

int appendPoint(signed char set, unsigned int stamp, double t, double c, double h)
{
    if (set < 0 || set > 1 || !rtcPtr[set])
        return -1;
    const int k = loggedLength[set];
    if (k < 0 || k >= kMaxPoints)
        return -1;
    rtcPtr[set][k] = stamp;
    vTemPtr[set][k] = t;
    vTem2Ptr[set][k] = c;
    vRhPtr[set][k] = h;
    // The extremes are updated with each point; the length grows last, once the point's values are
    // stored.
    GetLogMaxMinVal(t, c, h, set);
    loggedLength[set] = k + 1;
    return k;
}

void setPointStamp(signed char set, int index, unsigned int stamp)
{
    if (set >= 0 && set <= 1 && rtcPtr[set] && index >= 0 && index < kMaxPoints)
        rtcPtr[set][index] = stamp;
}
