#include "link/answer_fields.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

char rxBuf[1025] = {};
int rxLen = 0;
char* mLast = nullptr;
char* mPre = nullptr;
char* pToken = nullptr;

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

// The largest error code: the table and the record file show it as E%02d.
constexpr int kMaxWireErrorCode = 99;

// What the sensors can report, with room to spare: temperature from -58 to
// 302 (-50 to 150 C, the same span in F) in tenths, CO2 in whole ppm,
// humidity in tenths of a percent.
struct FieldRange {
    long long low;
    long long high;
};
constexpr FieldRange kRecordRanges[3] = {{-580, 3020}, {0, 99999}, {0, 1000}};

} // namespace

bool rxLinePrintable()
{
    int run = 0;
    for (int i = 0; i < rxLen; ++i) {
        const auto c = static_cast<unsigned char>(rxBuf[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
        run = c == ' ' ? 0 : run + 1;
        if (run > kMaxField)
            return false;
    }
    return true;
}

namespace {

// Digits only (at least one, at most `most`), their value in `value`.
bool digitsOf(const char* s, int most, long long& value)
{
    value = 0;
    int count = 0;
    for (; *s; ++s, ++count) {
        if (*s < '0' || *s > '9' || count == most)
            return false;
        value = value * 10 + (*s - '0');
    }
    return count > 0;
}

// One field of a record line: a number within 32 bits and its range, or an
// error token with a code the program can show.
bool strictField(const char* field, const FieldRange& range, int& stored)
{
    if (!field)
        return false;
    long long value = 0;
    if (field[0] == 'E') {
        if (!digitsOf(field + 1, 2, value) || value > kMaxWireErrorCode)
            return false;
        stored = static_cast<int>(value * 10 + 100000);
        return true;
    }
    const bool negative = field[0] == '-';
    const char* digits = field[0] == '+' || negative ? field + 1 : field;
    if (!digitsOf(digits, 10, value))
        return false;
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX || value < range.low || value > range.high)
        return false;
    stored = static_cast<int>(value);
    return true;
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
    // A code of ten digits fits the field but not the stored value: the sum
    // is taken wide and kept within what the value can hold.
    if (pToken[0] == 'E') {
        const long long value = static_cast<long long>(decimalOf(pToken + 1)) * 10 + 100000;
        return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    }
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

bool readRecordFields(int fields[3])
{
    for (int i = 0; i < 3; ++i) {
        pToken = nextToken(0);
        if (!strictField(pToken, kRecordRanges[i], fields[i]))
            return false;
    }
    // Blanks may end the line; another field may not.
    while (*mLast != '\0') {
        if (nextToken(0))
            return false;
    }
    return true;
}

double wireReadingTenths(int field) { return field / 10.0 + 0.00001; }

double wireReadingCO2(int field) { return field > 99999 ? field / 10.0 + 0.00001 : field + 0.00001; }

void resetAnswerFields()
{
    std::memset(rxBuf, 0, sizeof rxBuf);
    rxLen = 0;
    mLast = mPre = pToken = nullptr;
}
