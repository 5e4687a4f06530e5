/*
 * Builds a command as text ending in a carriage return in the shared txBuf, passes it to txCommand
 * and records its letter in sendCmdChar. The ID and interval are read at that moment, so lpSetId
 * and lpSampleRate must be set before the call. sendCommand leaves ackCmdChar alone, and eiPaser
 * drops every line while that is 0.
 */
#include "link/commands.h"

#include <cstdio>
#include <cstring>

#include "link/serial_port.h"
#include "records/clock.h"
#include "rt/clock.h"

char txBuf[32] = {};
char sendCmdChar = 0;
char ackCmdChar = 0;
char lpSetId[12] = "TV-316";
int lpSampleRate = 2;
int rtcValue = 0;

void resetCommands()
{
    txBuf[0] = '\0';
    sendCmdChar = 0;
    ackCmdChar = 0;
    std::snprintf(lpSetId, sizeof lpSetId, "%s", "TV-316");
    lpSampleRate = 2;
    rtcValue = 0;
}

void sendCommand(char letter)
{
    int length = 0;
    switch (letter) {
    case 'I':
    case 'M':
    case 'D':
    case 'Q':
        txBuf[0] = letter;
        txBuf[1] = '\r';
        txBuf[2] = '\0';
        length = 2;
        break;
    // An 11-character ID gives 16 bytes with the carriage return, well within txBuf, so length is
    // the true byte count.
    case 'J': length = std::snprintf(txBuf, sizeof txBuf, "J %s %d\r", lpSetId, 1); break;
    case 'C': {
        // The logger's clock runs on the PC's local wall-clock time. Outside
        // the years the clock value can hold, the last good value is sent.
        char date[12];
        char time[12];
        std::snprintf(date, sizeof date, "%s", dateStr());
        rt::TimeStr(time);
        unsigned int value = 0;
        if (rtc2CRtc(date, time, &value) == 0)
            rtcValue = static_cast<int>(value);
        length = std::snprintf(txBuf, sizeof txBuf, "C %d\r", rtcValue);
        break;
    }
    case 'S': length = std::snprintf(txBuf, sizeof txBuf, "S %d\r", lpSampleRate); break;
    default: break;
    }
    // An unknown letter leaves length at 0 and sends nothing.
    if (length > 0)
        txCommand(txBuf, length);
    sendCmdChar = letter;
}
