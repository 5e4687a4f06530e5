#include "files/csv_format.h"

#include <cstdio>
#include <cstring>

#include "records/clock.h"
#include "records/reading.h"
#include "records/store.h"
#include "rt/whole_file.h"

namespace {

void appendNumber(std::string& out, double value, int decimals)
{
    char buf[kMeasurementChars];
    const int n = formatMeasurement(value, decimals, buf);
    std::string_view text(buf, static_cast<size_t>(n));
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        text.remove_prefix(1); // -0.0 reads as an odd value in a sheet
    out.append(text);
}

// The value cell and the error cell of one reading.
void appendReading(std::string& out, double value, int decimals)
{
    if (isErrorReading(value)) {
        char code[16];
        const int n = formatErrorText(value, code, sizeof code);
        out += ',';
        out.append(code, static_cast<size_t>(n));
    } else {
        appendNumber(out, value, decimals);
        out += ',';
    }
}

// An identifier with a comma, a quote or a line break is quoted as CSV asks.
void appendText(std::string& out, const char* text)
{
    if (!std::strpbrk(text, ",\"\r\n")) {
        out += text;
        return;
    }
    out += '"';
    for (const char* p = text; *p; ++p) {
        if (*p == '"')
            out += '"';
        out += *p;
    }
    out += '"';
}

} // namespace

std::string isoLocalTime(unsigned int clockValue)
{
    int y, mo, d, h, mi, s;
    cRtc2BRtc(clockValue, &y, &mo, &d, &h, &mi, &s);
    const long long off = utcOffsetOfWallTime(civilSeconds(y, mo, d, h, mi, s));
    const long long a = off < 0 ? -off : off;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", y, mo, d, h, mi, s,
                  off < 0 ? '-' : '+', a / 3600, a % 3600 / 60);
    return buf;
}

std::string recordSetCsv(signed char set)
{
    if (set < 0 || set > 1)
        return {};
    const int n = loggedLength[set] < 0 ? 0 : (loggedLength[set] > kMaxPoints ? kMaxPoints : loggedLength[set]);
    std::string out;
    out.reserve(static_cast<size_t>(n) * 110 + 200);
    out += "point,time,";
    out += isFahrenheit(eUnit[set]) ? "temperature_degF" : "temperature_degC";
    out += ",temperature_error,co2_ppm,co2_error,humidity_pct,humidity_error,logger_id,interval_s,record_count,"
           "device\r\n";

    // The set's information is the same on every row.
    std::string info = ",";
    appendText(info, eId[set]);
    info += ',' + std::to_string(eSampleRate[set]) + ',' + std::to_string(eLength[set]) + ',' +
            std::to_string(currDeviceId[set]) + "\r\n";

    for (int k = 0; k < n; ++k) {
        out += std::to_string(k + 1);
        out += ',';
        out += isoLocalTime(rtcPtr[set][k]);
        out += ',';
        appendReading(out, vTemPtr[set][k], 1);
        out += ',';
        appendReading(out, vTem2Ptr[set][k], 0);
        out += ',';
        appendReading(out, vRhPtr[set][k], 1);
        out += info;
    }
    return out;
}

int writeCsvFile(signed char set, const std::string& path, std::string* reason)
{
    if (set < 0 || set > 1)
        return kCsvBadSet;
    const std::string text = recordSetCsv(set);

    const rt::FileWrite written = rt::writeTextWhole(path, text);
    if (written.ok())
        return kCsvOk;
    if (reason)
        *reason = rt::fileErrorText(written.error);
    return written.created ? kCsvWriteFailed : kCsvCannotCreate;
}
