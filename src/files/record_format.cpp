#include "files/record_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/clock.h"
#include "records/intake.h"
#include "records/reading.h"

char lines[84];

namespace {

// Reads one line into `lines`: at most kFileLineChars characters are kept,
// the rest of a longer line is skipped. The line end (LF, CR LF) is dropped.
// Returns the number of characters kept, -1 at the end of the file.
int readLine(std::FILE* f)
{
    int n = 0;
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (n < kFileLineChars)
            lines[n++] = static_cast<char>(c);
    }
    if (n > 0 && lines[n - 1] == '\r')
        --n;
    lines[n] = '\0';
    return any ? n : -1;
}

// Splits `text` (modified in place) into at most `max` words separated by
// white space; returns how many there are.
int splitWords(char* text, char** words, int max)
{
    int count = 0;
    char* p = text;
    while (count < max) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')
            ++p;
        if (!*p)
            break;
        words[count++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f')
            ++p;
        if (*p)
            *p++ = '\0';
    }
    return count;
}

// The leading integer of a word; false when the word does not start with one
// or it does not fit an int.
bool leadingInt(const char* word, int* value)
{
    if (*word == '+')
        ++word;
    long long v = 0;
    const char* end = word + std::strlen(word);
    auto r = std::from_chars(word, end, v);
    if (r.ec != std::errc() || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// The leading number of a word, in the file's own notation (a decimal point,
// whatever the desktop's language); 0 when there is none.
double leadingNumber(const char* word)
{
    if (*word == '+')
        ++word;
    double v = 0.0;
    auto r = std::from_chars(word, word + std::strlen(word), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return v;
}

// Reads "hh:mm:ss" into seconds; false when the word does not hold three
// numbers separated by colons or they give no sensible rate.
bool readRate(const char* word, int* seconds)
{
    long long part[3];
    const char* p = word;
    const char* end = word + std::strlen(word);
    for (int i = 0; i < 3; ++i) {
        auto r = std::from_chars(p, end, part[i]);
        if (r.ec != std::errc() || part[i] < 0 || part[i] > 1000000)
            return false;
        p = r.ptr;
        if (i < 2) {
            if (*p != ':')
                return false;
            ++p;
        }
    }
    const long long total = part[0] * 3600 + part[1] * 60 + part[2];
    if (total > INT32_MAX)
        return false;
    *seconds = static_cast<int>(total);
    return true;
}

// Each row's time stamp in every date order, and the orders that read it,
// until the whole file is known and one order is chosen for all its rows.
unsigned int rowStamps[3][kMaxPoints];
unsigned char rowOrders[kMaxPoints];

// The date orders that read a row's date and time texts (cut in place), as
// bits 1 << order, with the time stamp in each order in rowStamps[order][k].
unsigned char readableOrders(char* date, char* time, int k)
{
    unsigned int values[3] = {0, 0, 0};
    const unsigned char orders = rtc2CRtcAnyOrder(date, time, values);
    for (int order = 0; order < 3; ++order)
        rowStamps[order][k] = values[order];
    return orders;
}

// The header of a file: the set's information, the date orders that read
// the date of saving on line 2 (it was written under the same order as the
// rows), and whether it is a record file's header at all.
struct Header {
    RecordSetInfo info;
    unsigned char savedOrders = 0;
    int lines = 0;       // header lines read, up to 6
    bool marked = false; // line 1 is "#" and the device number
};

// A UTF-8 byte-order mark, which an editor may have put before line 1.
void skipByteOrderMark(char* text)
{
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        std::memmove(text, text + 3, std::strlen(text + 3) + 1);
}

// Six lines, of which only the first is checked: "#" and the device number
// are what marks a record file; the other lines keep the cleared values
// where they do not read.
Header readHeader(std::FILE* f)
{
    Header h;
    char* w[3];
    for (int line = 1; line <= 6; ++line) {
        if (readLine(f) < 0)
            break;
        h.lines = line;
        if (line == 1)
            skipByteOrderMark(lines);
        const int n = splitWords(lines, w, 3);
        int value = 0;
        switch (line) {
        case 1:
            h.marked = n >= 1 && w[0][0] == '#' && leadingInt(w[0] + 1, &value);
            if (h.marked)
                h.info.deviceId = value;
            break;
        case 2:
            if (n >= 2) {
                char midnight[] = "00:00:00";
                unsigned int values[3];
                h.savedOrders = rtc2CRtcAnyOrder(w[1], midnight, values);
            }
            break;
        case 3:
            // The store keeps 11 characters of an identifier; the logger's
            // own identifiers are never longer.
            if (n >= 2) {
                std::strncpy(h.info.id, w[1], sizeof h.info.id - 1);
                h.info.id[sizeof h.info.id - 1] = '\0';
            }
            break;
        case 4:
            if (n >= 2 && readRate(w[1], &value))
                h.info.sampleRate = value;
            break;
        case 5:
            if (n >= 2 && leadingInt(w[1], &value) && value >= 0)
                h.info.length = value;
            break;
        case 6:
            if (n >= 2)
                h.info.unit = w[1][0];
            break;
        default: break;
        }
    }
    return h;
}

// The date order of a file: the one that reads most of its rows. Where
// several read as many (day and month never above 12), the date of saving
// may tell them apart; after that the configured order holds, and where it
// does not fit (year first configured, the file's year last) the program's
// own default, month-day-year.
unsigned char fileDateOrder(int rows, unsigned char savedOrders)
{
    int count[3] = {0, 0, 0};
    for (int k = 0; k < rows; ++k)
        for (int order = 0; order < 3; ++order)
            count[order] += (rowOrders[k] >> order) & 1;
    const int most = std::max({count[0], count[1], count[2]});
    unsigned int candidates = 0;
    for (int order = 0; order < 3; ++order)
        if (count[order] == most)
            candidates |= 1u << order;
    if (candidates & savedOrders)
        candidates &= savedOrders;
    if (candidates & (1u << dateFormat))
        return dateFormat;
    for (unsigned char order = 0; order < 3; ++order)
        if (candidates & (1u << order))
            return order;
    return dateFormat;
}

// A whole word that is an integer (the row number).
bool wholeInt(const char* word)
{
    if (*word == '+' || *word == '-')
        ++word;
    if (!*word)
        return false;
    for (; *word; ++word)
        if (*word < '0' || *word > '9')
            return false;
    return true;
}

// A value word as a record file holds it: E and the logger's code, or a
// number as a whole, finite and not below the lowest measurement. A word
// with a decimal comma, a unit or anything else after its number is damage,
// never read as the number in front of it.
bool valueWord(const char* word)
{
    if (word[0] == 'E') {
        for (const char* p = word + 1; *p; ++p)
            if (*p < '0' || *p > '9')
                return false;
        return true;
    }
    if (*word == '+')
        ++word;
    const char* end = word + std::strlen(word);
    double v = 0.0;
    const auto r = std::from_chars(word, end, v);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(v) && v >= kLowestReading;
}

bool blankLine(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\v' && *text != '\f')
            return false;
    return true;
}

// The readings of the rows read, held apart from the set until the whole
// file is known: a file that is refused leaves the set as it was.
double rowValues[3][kMaxPoints];

// Reads the data rows that follow the header into rowValues, rowOrders and
// rowStamps: up to the first damaged line or the set's capacity, counting
// every line that holds anything as a row of the file. An empty line is
// the end of the rows when nothing follows it, and damage when rows do.
RecordFileRead readRows(std::FILE* f)
{
    RecordFileRead result;
    char* w[6];
    int lineNo = 6;
    int emptyLine = 0;
    while (readLine(f) >= 0) {
        ++lineNo;
        if (blankLine(lines)) {
            if (!emptyLine)
                emptyLine = lineNo;
            continue;
        }
        ++result.fileRows;
        if (result.damagedLine || result.overflow)
            continue;
        if (emptyLine) {
            result.damagedLine = emptyLine;
            continue;
        }
        if (splitWords(lines, w, 6) < 6 || !wholeInt(w[0]) || !valueWord(w[3]) || !valueWord(w[4]) ||
            !valueWord(w[5])) {
            result.damagedLine = lineNo;
            continue;
        }
        const int k = result.rows;
        if (k >= kMaxPoints) {
            result.overflow = true;
            continue;
        }
        rowOrders[k] = readableOrders(w[1], w[2], k);
        rowValues[0][k] = GetFileVal(w[3]);
        rowValues[1][k] = GetFileVal(w[4]);
        rowValues[2][k] = GetFileVal(w[5]);
        ++result.rows;
    }
    return result;
}

// Empties the set and fills it with the rows read, each time stamp in the
// date order of the file.
void storeRows(signed char set, const Header& header, RecordFileRead* result)
{
    emptyRecordSet(set);
    setRecordSetInfo(set, header.info);
    const int rows = result->rows;
    for (int k = 0; k < rows; ++k)
        appendPoint(set, 0, rowValues[0][k], rowValues[1][k], rowValues[2][k]);
    const unsigned char order = fileDateOrder(rows, header.savedOrders);
    for (int k = 0; k < rows; ++k) {
        if (rowOrders[k] & (1u << order))
            setPointStamp(set, k, rowStamps[order][k]);
        else
            ++result->unreadable; // keeps the cleared 0, and is reported
    }
}

} // namespace

double GetFileVal(const char* word)
{
    if (!word)
        return 0.0;
    // A word with E is an error point whatever follows; a code cannot be
    // negative, which would make it a measurement below 10000.
    if (word[0] == 'E')
        return kErrorFloor + std::max(0.0, leadingNumber(word + 1));
    return leadingNumber(word);
}

int BuildFileValStr(std::FILE* file, double value, signed char oneDecimal)
{
    char field[32];
    if (isErrorReading(value)) {
        char code[16];
        formatErrorText(value, code, sizeof code);
        std::snprintf(field, sizeof field, " %s ", code);
    } else {
        // " %5.1f " or " %5.0f ", written without the C library's locale so
        // that a German desktop still gets a decimal point.
        char num[kMeasurementChars];
        formatMeasurement(value, oneDecimal == 1 ? 1 : 0, num);
        std::snprintf(field, sizeof field, " %5s ", num);
    }
    return std::fputs(field, file) < 0 ? -1 : static_cast<int>(std::strlen(field));
}

bool writeRecordSet(std::FILE* f)
{
    bool ok = true;
    const int rate = eSampleRate[0] < 0 ? 0 : eSampleRate[0];
    char id[sizeof eId[0]];
    std::snprintf(id, sizeof id, "%s", eId[0]);
    ok &= std::fprintf(
              f, "   #%d\r\nDate: %s\r\nID= %s\r\nSample_Rate= %02d:%02d:%02d\r\nTotal_Records= %d\r\nUnit: %c\r\n",
              currDeviceId[0], dateStr(), id, rate / 3600, rate % 3600 / 60, rate % 60, eLength[0],
              eUnit[0] ? eUnit[0] : 'C') > 0;
    int n = loggedLength[0];
    if (n > kMaxPoints)
        n = kMaxPoints;
    char date[12], time[12];
    for (int k = 0; k < n && ok; ++k) {
        cRtc2Rtc(rtcPtr[0][k], date, time);
        ok &= std::fprintf(f, "%5d  %10s %8s ", k + 1, date, time) > 0;
        ok &= BuildFileValStr(f, vTemPtr[0][k], 1) > 0;
        ok &= BuildFileValStr(f, vTem2Ptr[0][k], 0) > 0;
        ok &= BuildFileValStr(f, vRhPtr[0][k], 1) > 0;
        ok &= std::fputs("\r\n", f) >= 0;
    }
    return ok;
}

RecordFileRead readRecordSet(std::FILE* f, signed char set)
{
    const Header header = readHeader(f);
    if (header.lines == 0) {
        RecordFileRead empty;
        empty.refusal = "The file is empty.";
        return empty;
    }
    if (!header.marked || header.lines < 6) {
        RecordFileRead none;
        none.refusal = !header.marked ? "Line 1 is not the first line of a record file (# and the device number)."
                                      : "The file ends within the header of a record file.";
        return none;
    }
    RecordFileRead result = readRows(f);
    if (result.rows == 0) {
        result.refusal = result.damagedLine ? "Line " + std::to_string(result.damagedLine) +
                                                  " is damaged; the file holds no row that can be read."
                                            : std::string("The file holds no rows.");
        return result;
    }
    storeRows(set, header, &result);
    return result;
}

std::string partialReadText(const RecordFileRead& read)
{
    if (!read.damagedLine && !read.overflow)
        return {};
    std::string text = std::to_string(read.rows) + " of " + std::to_string(read.fileRows) + " rows loaded; ";
    if (read.overflow)
        return text + "a set holds " + std::to_string(kMaxPoints) + " points.";
    return text + "line " + std::to_string(read.damagedLine) + " is damaged.";
}
