#include "records/clock.h"

#include <cstdio>
#include <cstring>

#include "rt/clock.h"

unsigned char dateFormat = 0;

const unsigned char mMonthTab[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

char rtcDate[12];
char rtcTime[12];
char sDate[11];

void resetClock()
{
    dateFormat = 0;
    rtcDate[0] = '\0';
    rtcTime[0] = '\0';
    sDate[0] = '\0';
}

namespace {
constexpr unsigned int kSecondsPerDay = 86400u;
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;      // last year a clock value is shown in
constexpr int kLastInputYear = 2099; // last year accepted from a text

int isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

// Leap years in [2000, year), for year >= 2000.
long long leapYearsBefore(int year)
{
    auto upTo = [](long long y) { return y / 4 - y / 100 + y / 400; };
    return upTo(year - 1) - upTo(kFirstYear - 1);
}

// Cuts text at runs of `sep` the way strtok does (no empty pieces at either
// end), writing terminators into the text, and keeps the first three pieces.
// Returns the number of pieces found, at most 3.
int cutPieces(char* text, char sep, char* pieces[3])
{
    int found = 0;
    char* p = text;
    while (found < 3) {
        while (*p == sep)
            ++p;
        if (*p == '\0')
            break;
        pieces[found++] = p;
        while (*p != '\0' && *p != sep)
            ++p;
        if (*p == '\0')
            break;
        *p++ = '\0';
    }
    return found;
}

// Reads three numeric pieces; false when one is missing or not a number.
// Ten digits fit in 64 bits.
bool readThree(char* text, char sep, long long out[3])
{
    char* pieces[3];
    if (!text || cutPieces(text, sep, pieces) < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!isNumStr(pieces[i]))
            return false;
        long long n = 0;
        for (const char* c = pieces[i]; *c; ++c)
            n = n * 10 + (*c - '0');
        out[i] = n;
    }
    return true;
}
} // namespace

void cRtc2BRtc(unsigned int value, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    *hour = 0;
    *minute = 0;
    *second = 0;

    unsigned int rest = value;
    int y = kFirstYear;
    for (;; ++y) {
        const unsigned int length = (isLeap(y) ? 366u : 365u) * kSecondsPerDay;
        if (rest < length)
            break;
        if (y == kLastYear) {
            // The logger can report a start time past the end of 2100, and
            // point stamps are counted on from it. The calendar stops here;
            // such values read as the last day of 2100 at midnight so that
            // the texts keep their fixed width of 10 and 8 characters.
            *year = kLastYear;
            *month = 12;
            *day = 31;
            return;
        }
        rest -= length;
    }

    const int leap = isLeap(y);
    int m = 1;
    while (m < 12 && rest >= mMonthTab[leap][m - 1] * kSecondsPerDay) {
        rest -= mMonthTab[leap][m - 1] * kSecondsPerDay;
        ++m;
    }

    *year = y;
    *month = m;
    *day = static_cast<int>(rest / kSecondsPerDay) + 1;
    rest %= kSecondsPerDay;
    *hour = static_cast<int>(rest / 3600u);
    *minute = static_cast<int>(rest % 3600u / 60u);
    *second = static_cast<int>(rest % 60u);
}

void cRtc2Rtc(unsigned int value, char* date, char* time)
{
    int y, mo, d, h, mi, s;
    cRtc2BRtc(value, &y, &mo, &d, &h, &mi, &s);

    // All fields are in range here (year 2000..2100), so the texts are always
    // exactly 10 and 8 characters; the bounds are a guard, not a cut.
    switch (dateFormat) {
    case 2: std::snprintf(date, 11, "%4d-%02d-%02d", y, mo, d); break;
    case 1: std::snprintf(date, 11, "%02d-%02d-%4d", d, mo, y); break;
    default: std::snprintf(date, 11, "%02d-%02d-%4d", mo, d, y); break;
    }
    std::snprintf(time, 9, "%02d:%02d:%02d", h, mi, s);
}

int bRtc2Days(int year, int month, int day)
{
    if (year < kFirstYear)
        return 0;
    const int leap = isLeap(year);
    long long days = 365LL * (year - kFirstYear) + leapYearsBefore(year);
    for (int m = 1; m < month && m <= 12; ++m)
        days += mMonthTab[leap][m - 1];
    return static_cast<int>(days + day);
}

namespace {
// Day number of three date pieces read in a date order (values as for
// dateFormat); 0 when they are no date of the years 2000 to 2099.
long long dayInOrder(const long long d3[3], unsigned char order)
{
    long long year, month, day;
    switch (order) {
    case 2:
        year = d3[0];
        month = d3[1];
        day = d3[2];
        break;
    case 1:
        day = d3[0];
        month = d3[1];
        year = d3[2];
        break;
    default:
        month = d3[0];
        day = d3[1];
        year = d3[2];
        break;
    }
    if (year < kFirstYear || year > kLastInputYear || month < 1 || month > 12 || day < 1 ||
        day > mMonthTab[isLeap(static_cast<int>(year))][month - 1])
        return 0;
    return bRtc2Days(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

bool timeFits(const long long t3[3]) { return t3[0] <= 23 && t3[1] <= 59 && t3[2] <= 59; }

unsigned int clockValueOf(long long days, const long long t3[3])
{
    return static_cast<unsigned int>(((days - 1) * 24 + t3[0]) * 3600 + t3[1] * 60 + t3[2]);
}
} // namespace

int rtc2CRtc(char* date, char* time, unsigned int* value)
{
    long long d3[3];
    if (!readThree(date, '-', d3))
        return -1;
    const long long days = dayInOrder(d3, dateFormat);
    if (days == 0)
        return -1;

    long long t3[3];
    if (!readThree(time, ':', t3) || !timeFits(t3))
        return -2;
    *value = clockValueOf(days, t3);
    return 0;
}

unsigned char rtc2CRtcAnyOrder(char* date, char* time, unsigned int values[3])
{
    long long d3[3], t3[3];
    if (!readThree(date, '-', d3) || !readThree(time, ':', t3) || !timeFits(t3))
        return 0;
    unsigned char orders = 0;
    for (unsigned char order = 0; order < 3; ++order) {
        const long long days = dayInOrder(d3, order);
        if (days == 0)
            continue;
        values[order] = clockValueOf(days, t3);
        orders |= static_cast<unsigned char>(1u << order);
    }
    return orders;
}

char* dateStr()
{
    // The PC gives "MM-DD-YYYY"; rearrange it rather than reformat, so the
    // text is the one cRtc2Rtc writes for the same day.
    char pc[11];
    rt::DateStr(pc);
    const char* mm = pc;
    const char* dd = pc + 3;
    const char* yyyy = pc + 6;
    switch (dateFormat) {
    case 2:
        std::memcpy(sDate, yyyy, 4);
        sDate[4] = '-';
        std::memcpy(sDate + 5, mm, 2);
        sDate[7] = '-';
        std::memcpy(sDate + 8, dd, 2);
        break;
    case 1:
        std::memcpy(sDate, dd, 2);
        sDate[2] = '-';
        std::memcpy(sDate + 3, mm, 2);
        sDate[5] = '-';
        std::memcpy(sDate + 6, yyyy, 4);
        break;
    default: std::memcpy(sDate, pc, 10); break;
    }
    sDate[10] = '\0';
    return sDate;
}

int isNumStr(const char* text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    if (length > 10)
        return 0;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return 1;
}
