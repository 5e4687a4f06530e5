#include "link/parser.h"

#include <cstdio>
#include <cstring>

#include "exchange/state_word.h"
#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/logger_renamed.h"
#include "frame/refresh.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "records/intake.h"
#include "records/stats.h"

char eCmd = 0;
char eIdDatalogger[11] = {};
char eDeviceName[11] = {};
int eLengthDatalogger = 0;
int eSampleRateDatalogger = 0;
char eUnitDatalogger = 0;
int eStartTime = 0;
unsigned char eDamagedLine = 0;
int eDamagedPoint = 0;

void resetParser()
{
    eCmd = 0;
    eIdDatalogger[0] = '\0';
    eDeviceName[0] = '\0';
    eLengthDatalogger = 0;
    eSampleRateDatalogger = 0;
    eUnitDatalogger = 0;
    eStartTime = 0;
    eDamagedLine = 0;
    eDamagedPoint = 0;
}

namespace {

// Asks the logger to stop; the points kept stay, and the next tick ends the
// download as failed.
void stopDownload()
{
    if (sendCmdChar == 'D' || sendCmdChar == 'Q') {
        sendCommand('Q');
        genTimer = 100;
        sendCmdTimer = 0;
    }
}

// A record line that is not well formed (a byte that is no text, a field
// that is neither a number nor an error token, a reading no sensor gives) is
// no measurement: nothing of it is kept, the logger is asked to stop, and no
// later line of this download is taken as an answer.
void rejectDamagedLine()
{
    if (!eDamagedLine)
        eDamagedPoint = loggedLength[0] + 1;
    eDamagedLine = 1;
    stopDownload();
    ackCmdChar = 0;
}

void storePoint(const int fields[3])
{
    const int n = loggedLength[0];
    const double t = wireReadingTenths(fields[0]);
    const double c = wireReadingCO2(fields[1]);
    const double h = wireReadingTenths(fields[2]);
    const unsigned int stamp =
        rtcPtr[0][0] + static_cast<unsigned int>(eSampleRateDatalogger) * static_cast<unsigned int>(n);
    if (appendPoint(0, stamp, t, c, h) == 0)
        describeRecordSet(0);
}

// Tenths of bytes of a record line on the wire ("d 215 1432 487" and its
// carriage return: 13 to 15 bytes, 14.4 on average over the logger's
// recording of a few days).
constexpr long long kRecordLineTenthBytes = 144;

// Seconds, rounded up, that the logger takes to send `points` record lines
// at its line rate (a start bit, the data bits, a parity bit if any and the
// stop bits to a byte).
int secondsToSend(int points)
{
    if (points <= 0 || baudRate <= 0)
        return 0;
    const long long bitsPerByte = 1 + dataBits + stopBits + (parity != 0 ? 1 : 0);
    const long long tenthBits = points * kRecordLineTenthBytes * bitsPerByte;
    const long long tenthBaud = 10LL * baudRate;
    return static_cast<int>((tenthBits + tenthBaud - 1) / tenthBaud);
}

// Set by a line that changed what the download's progress shows; the next
// tick shows it (showDueProgress).
bool progressDue = false;

void showPoints()
{
    char text[32];
    std::snprintf(text, sizeof text, "Points: %d\n", loggedLength[0]);
    // The logger counts readings, three to a point.
    const int expected = (eLength[0] + 2) / 3;
    showDownloadProgress(text, loggedLength[0], expected, secondsToSend(expected - loggedLength[0]));
}

} // namespace

void showDueProgress()
{
    if (!progressDue)
        return;
    progressDue = false;
    showPoints();
}

void eiPaser()
{
    if (rxLen == 1 && rxBuf[0] != '>')
        return;
    // Nothing awaited: no command has gone out since the last exchange ended
    // (or the one just started has not sent yet), so no line is an answer.
    if (ackCmdChar == 0)
        return;
    const bool printable = rxLinePrintable();
    eCmd = isCommand();
    if (eCmd != ackCmdChar && eCmd != '>')
        return;

    switch (eCmd) {
    case 'i': {
        // The answer to Set ID is the logger's word that it carries the new
        // ID now: the ID it gave before is the one of the last Info answer,
        // else the one of the download in set 1.
        char before[sizeof eId[0]] = {};
        std::snprintf(before, sizeof before, "%s", eIdDatalogger[0] || !loggerDownloaded ? eIdDatalogger : eId[0]);
        isString(eIdDatalogger);
        isString(eDeviceName);
        if (sendCmdChar == 'J' && before[0] && std::strcmp(before, eIdDatalogger) != 0)
            loggerRenamed(before, eIdDatalogger);
        break;
    }
    case 'm': {
        eLengthDatalogger = isNumber();
        eSampleRateDatalogger = isNumber();
        eUnitDatalogger = isCharacter();
        const int high = isHexNumber();
        const int low = isHexNumber();
        eStartTime = static_cast<int>(static_cast<unsigned int>(high) * 65536u + static_cast<unsigned int>(low));
        if (wState == kStateDownload)
            fileMinMax_Init(0);
        break;
    }
    case 'd': {
        if (loggedLength[0] >= kMaxPoints) {
            // Set 0 is full: more points than the store can hold.
            stopDownload();
            return;
        }
        int fields[3] = {};
        if (!printable || !readRecordFields(fields)) {
            rejectDamagedLine();
            return;
        }
        storePoint(fields);
        break;
    }
    default: break;
    }

    if (sendCmdChar == 'D') {
        genTimer = 20;
        ackCmdChar = 'd';
        sendCmdTimer = 5;
        progressDue = true;
        if (loggedLength[0] * 3 >= eLength[0]) {
            ackCmdChar = 0;
            sendCmdChar = 0;
            sendCmdTimer = 0;
        }
    } else if (sendCmdChar == 'Q' && (eCmd == 'd' || ackCmdChar == 'm')) {
        // Quit was asked during the download: every record line that still
        // arrives asks the logger to stop, and so does its first answer to D
        // when Quit came before it. The prompt that answers Q then ends it.
        genTimer = 10;
        sendCommand('Q');
        sendCmdTimer = 5;
        ackCmdChar = 'd';
    } else {
        ackCmdChar = 0;
        sendCmdChar = 0;
        sendCmdTimer = 0;
    }
}
