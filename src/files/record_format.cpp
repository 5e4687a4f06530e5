#include "files/record_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "records/clock.h"
#include "records/intake.h"
#include "records/reading.h"

char lines[84];

namespace {

// Reads one line into `line` (room for kFileLineChars characters and the
// end): at most kFileLineChars characters are kept, the rest of a longer line
// is skipped. The line end (LF, CR LF) is dropped. Returns the number of
// characters kept, -1 at the end of the file.
int readLine(std::FILE* f, char* line)
{
    int n = 0;
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (n < kFileLineChars)
            line[n++] = static_cast<char>(c);
    }
    if (n > 0 && line[n - 1] == '\r')
        --n;
    line[n] = '\0';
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

// The rows of a file held apart from any set until the whole file is known
// (a file that is refused leaves the set as it was): each row's readings, its
// time stamp in every date order, and the orders that read it, until one
// order is chosen for all its rows.
struct Rows {
    std::vector<std::array<unsigned int, 3>> stamps;
    std::vector<unsigned char> orders;
    std::vector<std::array<double, 3>> values;
};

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
Header readHeader(std::FILE* f, char* lines)
{
    Header h;
    char* w[3];
    for (int line = 1; line <= 6; ++line) {
        if (readLine(f, lines) < 0)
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
unsigned char fileDateOrder(const std::vector<unsigned char>& rowOrders, unsigned char savedOrders,
                            unsigned char configured)
{
    int count[3] = {0, 0, 0};
    for (const unsigned char orders : rowOrders)
        for (int order = 0; order < 3; ++order)
            count[order] += (orders >> order) & 1;
    const int most = std::max({count[0], count[1], count[2]});
    unsigned int candidates = 0;
    for (int order = 0; order < 3; ++order)
        if (count[order] == most)
            candidates |= 1u << order;
    if (candidates & savedOrders)
        candidates &= savedOrders;
    if (candidates & (1u << configured))
        return configured;
    for (unsigned char order = 0; order < 3; ++order)
        if (candidates & (1u << order))
            return order;
    return configured;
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

// Reads the data rows that follow the header into `rows`: up to the first
// damaged line or the set's capacity, counting every line that holds
// anything as a row of the file. An empty line is the end of the rows when
// nothing follows it, and damage when rows do.
RecordFileRead readRows(std::FILE* f, char* lines, Rows* rows)
{
    RecordFileRead result;
    char* w[6];
    int lineNo = 6;
    int emptyLine = 0;
    while (readLine(f, lines) >= 0) {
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
        if (result.rows >= kMaxPoints) {
            result.overflow = true;
            continue;
        }
        std::array<unsigned int, 3> stamps = {0, 0, 0};
        rows->orders.push_back(rtc2CRtcAnyOrder(w[1], w[2], stamps.data()));
        rows->stamps.push_back(stamps);
        rows->values.push_back({GetFileVal(w[3]), GetFileVal(w[4]), GetFileVal(w[5])});
        ++result.rows;
    }
    return result;
}

// Reads the whole file into `content`, the line buffer being the caller's.
void parseInto(std::FILE* f, unsigned char configuredOrder, char* lines, RecordFileContent* content)
{
    RecordFileRead& result = content->read;
    const Header header = readHeader(f, lines);
    if (header.lines == 0) {
        result.refusal = "The file is empty.";
        return;
    }
    if (!header.marked || header.lines < 6) {
        result.refusal = !header.marked ? "Line 1 is not the first line of a record file (# and the device number)."
                                        : "The file ends within the header of a record file.";
        return;
    }
    Rows rows;
    result = readRows(f, lines, &rows);
    if (result.rows == 0) {
        result.refusal = result.damagedLine ? "Line " + std::to_string(result.damagedLine) +
                                                  " is damaged; the file holds no row that can be read."
                                            : std::string("The file holds no rows.");
        return;
    }
    content->info = header.info;
    const unsigned char order = fileDateOrder(rows.orders, header.savedOrders, configuredOrder);
    content->points.resize(rows.values.size());
    for (std::size_t k = 0; k < rows.values.size(); ++k) {
        RecordFilePoint& p = content->points[k];
        p.readable = (rows.orders[k] & (1u << order)) != 0;
        p.stamp = p.readable ? rows.stamps[k][order] : 0; // an unreadable row keeps the cleared 0
        p.temperature = rows.values[k][0];
        p.co2 = rows.values[k][1];
        p.humidity = rows.values[k][2];
        if (!p.readable)
            ++result.unreadable;
    }
}

} // namespace

RecordFileContent parseRecordFile(std::FILE* file, unsigned char configuredOrder)
{
    char line[kFileLineChars + 6];
    RecordFileContent content;
    parseInto(file, configuredOrder, line, &content);
    return content;
}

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
    RecordFileContent content;
    parseInto(f, dateFormat, lines, &content);
    if (!content.read.refusal.empty())
        return content.read;
    // Each point goes in first and gets its time stamp after, as the file's
    // date order is known only once every row was read.
    emptyRecordSet(set);
    setRecordSetInfo(set, content.info);
    for (const RecordFilePoint& p : content.points)
        appendPoint(set, 0, p.temperature, p.co2, p.humidity);
    for (std::size_t k = 0; k < content.points.size(); ++k)
        if (content.points[k].readable)
            setPointStamp(set, static_cast<int>(k), content.points[k].stamp);
    return content.read;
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
