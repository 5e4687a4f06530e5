#include "archive/csv_rows.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "archive/local_time.h"
#include "rt/whole_file.h"

namespace archive {
namespace {

constexpr double kErrorFloor = 10000.0;

void appendNumber(std::string& out, double value, int decimals)
{
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos)
        text.remove_prefix(1); // -0.0 reads as an odd value in a sheet
    out.append(text);
}

// The value cell and the error cell of one reading.
void appendReading(std::string& out, double value, int decimals)
{
    if (!(value < kErrorFloor)) {
        double code = std::isnan(value) ? 0 : std::trunc(value - kErrorFloor);
        code = code < 0 ? 0 : (code > 999999 ? 999999 : code);
        char text[16];
        const int n = std::snprintf(text, sizeof text, ",E%02d", static_cast<int>(code));
        out.append(text, static_cast<std::size_t>(n));
    } else {
        appendNumber(out, value, decimals);
        out += ',';
    }
}

void appendText(std::string& out, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendTime(std::string& out, const StoredPoint& p)
{
    const std::int64_t wall = wallSeconds(p.clock);
    const std::int64_t offset = wall - p.utc;
    const std::int64_t days = wall / 86400;
    const std::int64_t secs = wall % 86400;
    // Civil date of a day count (H. Hinnant).
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    const std::int64_t a = offset < 0 ? -offset : offset;
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld%c%02lld:%02lld",
                                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                                static_cast<long long>(secs / 3600), static_cast<long long>(secs % 3600 / 60),
                                static_cast<long long>(secs % 60), offset < 0 ? '-' : '+',
                                static_cast<long long>(a / 3600), static_cast<long long>(a % 3600 / 60));
    out.append(buf, static_cast<std::size_t>(n));
}

} // namespace

std::string csvText(const std::vector<StoredPoint>& points, const CsvInfo& info)
{
    // Fahrenheit names the column when the first reading has it, as a set's
    // unit does.
    const bool fahrenheit = !points.empty() && points.front().unit == 'F';
    std::string out;
    out.reserve(points.size() * 110 + 200);
    out += "point,time,";
    out += fahrenheit ? "temperature_degF" : "temperature_degC";
    out += ",temperature_error,co2_ppm,co2_error,humidity_pct,humidity_error,logger_id,interval_s,record_count,"
           "device\r\n";
    std::string id;
    appendText(id, info.loggerId);
    std::string tail = ",";
    tail += std::to_string(points.size() * 3);
    tail += ",";
    tail += std::to_string(info.deviceNumber);
    tail += "\r\n";
    for (std::size_t k = 0; k < points.size(); ++k) {
        const StoredPoint& p = points[k];
        out += std::to_string(k + 1);
        out += ',';
        appendTime(out, p);
        out += ',';
        appendReading(out, p.temperature, 1);
        out += ',';
        appendReading(out, p.co2, 0);
        out += ',';
        appendReading(out, p.humidity, 1);
        out += ',';
        out += id;
        out += ',';
        out += std::to_string(p.intervalSeconds);
        out += tail;
    }
    return out;
}

Result<Done> writeCsv(const std::string& path, const std::vector<StoredPoint>& points, const CsvInfo& info)
{
    const std::string text = csvText(points, info);
    const rt::FileWrite written = rt::writeTextWhole(path, text);
    if (!written.ok())
        return Error{Failure::Other, path, rt::fileErrorText(written.error)};
    return Done{};
}

} // namespace archive
