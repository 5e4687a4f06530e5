#include "link/parser.h"

#include <cstdio>
#include <cstring>

#include "app/ids.h"
#include "app/shell.h"
#include "exchange/state_machine.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/panel.h"
#include "table/summary.h"

char* mLast = nullptr;
char* mPre = nullptr;
char* pToken = nullptr;
char eCmd = 0;
char eIdDatalogger[11] = {};
char eDeviceName[11] = {};
int eLengthDatalogger = 0;
int eSampleRateDatalogger = 0;
char eUnitDatalogger = 0;
int eStartTime = 0;

namespace {

// Answer keywords of the logger: its prompt, identity, parameters, one point.
const char ev1[] = ">";
const char ev2[] = "i";
const char ev3[] = "m";
const char ev4[] = "d";

constexpr int kMaxField = 10;

// Decimal value of a text: an optional sign, then digits up to the first
// other character. Fields are at most 10 characters, so the sum is taken wide
// and kept to 32 bits as the logger's numbers are.
int decimalOf(const char* s)
{
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long long value = 0;
    while (*s >= '0' && *s <= '9')
        value = value * 10 + (*s++ - '0');
    return static_cast<int>(static_cast<unsigned int>(negative ? -value : value));
}

} // namespace

int delimits(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

int hex2Dec(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

char* nextToken(unsigned char restart)
{
    if (restart)
        mLast = rxBuf;
    mPre = mLast;
    int moved = 0;
    while (moved < kMaxField && !delimits(*mLast)) {
        ++mLast;
        ++moved;
    }
    if (moved == 0) {
        // An empty field; the scan never passes the end of the text.
        if (*mLast != '\0')
            ++mLast;
        return nullptr;
    }
    const bool atEnd = *mLast == '\0';
    *mLast = '\0';
    if (!atEnd)
        ++mLast;
    return mPre;
}

int lookupCommand(const char* field, const char* keyword)
{
    if (!field)
        return 0;
    return std::strcmp(field, keyword) == 0 ? 1 : 0;
}

char isCommand()
{
    pToken = nextToken(1);
    if (lookupCommand(pToken, ev1))
        return ev1[0];
    if (lookupCommand(pToken, ev2))
        return ev2[0];
    if (lookupCommand(pToken, ev3))
        return ev3[0];
    if (lookupCommand(pToken, ev4))
        return ev4[0];
    return 0;
}

void isString(char* destination)
{
    pToken = nextToken(0);
    if (!pToken) {
        destination[0] = '\0';
        return;
    }
    std::snprintf(destination, kMaxField + 1, "%s", pToken);
}

int isNumber()
{
    pToken = nextToken(0);
    if (!pToken)
        return 0;
    // An error token: the logger could not take this reading; E and the code.
    if (pToken[0] == 'E')
        return decimalOf(pToken + 1) * 10 + 100000;
    return decimalOf(pToken);
}

char isCharacter()
{
    pToken = nextToken(0);
    return pToken ? pToken[0] : 0;
}

int isHexNumber()
{
    pToken = nextToken(0);
    if (!pToken)
        return 0;
    int value = 0;
    for (int i = 0; i < 4 && *pToken; ++i, ++pToken)
        value = value * 16 + hex2Dec(*pToken);
    return value;
}

namespace {

void storePoint()
{
    const int n = loggedLength[0];
    const int t = isNumber();
    vTemPtr[0][n] = t / 10.0 + 0.00001;
    const int c = isNumber();
    vTem2Ptr[0][n] = c > 99999 ? c / 10.0 + 0.00001 : c + 0.00001;
    const int h = isNumber();
    vRhPtr[0][n] = h / 10.0 + 0.00001;
    GetLogMaxMinVal(vTemPtr[0][n], vTem2Ptr[0][n], vRhPtr[0][n], 0);
    rtcPtr[0][n] = rtcPtr[0][0] + static_cast<unsigned int>(eSampleRateDatalogger) * static_cast<unsigned int>(n);
    if (++loggedLength[0] == 1)
        setFile_description(0);
}

void showPoints()
{
    char text[32];
    std::snprintf(text, sizeof text, "Points: %d\n", loggedLength[0]);
    rt::SetCtrlText(hProgressPanel, PROGRESS_MSG, text);
}

} // namespace

void eiPaser()
{
    if (rxLen == 1 && rxBuf[0] != '>')
        return;
    // Nothing awaited: no command has gone out since the last exchange ended
    // (or the one just started has not sent yet), so no line is an answer.
    if (ackCmdChar == 0)
        return;
    eCmd = isCommand();
    if (eCmd != ackCmdChar && eCmd != '>')
        return;

    switch (eCmd) {
    case 'i':
        isString(eIdDatalogger);
        isString(eDeviceName);
        break;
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
    case 'd':
        if (loggedLength[0] >= kMaxPoints) {
            // Set 0 is full: more points than the store can hold. The logger
            // is asked to stop, the points kept stay, and the next tick ends
            // the download as failed.
            if (sendCmdChar == 'D' || sendCmdChar == 'Q') {
                sendCommand('Q');
                genTimer = 100;
                sendCmdTimer = 0;
            }
            return;
        }
        storePoint();
        break;
    default:
        break;
    }

    if (sendCmdChar == 'D') {
        genTimer = 20;
        ackCmdChar = 'd';
        sendCmdTimer = 5;
        showPoints();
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
