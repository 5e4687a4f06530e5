#include "app/archive_import.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "files/record_format.h"
#include "records/clock.h"

namespace {

// The fields of one CSV line: commas apart, a field in quotes may hold
// commas and doubled quotes (the export quotes an ID that has them).
std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A value cell and its error cell as the program keeps the reading: an
// error point is 10000 plus the logger's code.
bool csvValue(const std::string& value, const std::string& error, double* out)
{
    char* end = nullptr;
    if (!error.empty()) {
        if (error[0] != 'E' || error.size() < 2)
            return false;
        const long code = std::strtol(error.c_str() + 1, &end, 10);
        *out = 10000.0 + static_cast<double>(code);
        return *end == '\0' && code >= 0;
    }
    *out = std::strtod(value.c_str(), &end);
    return !value.empty() && *end == '\0';
}

// The wall-clock time of the export's time cell (its UTC offset is the PC's
// reading of it; the logger's clock is the wall-clock part).
bool csvClock(const std::string& text, unsigned int* clock)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
            6 ||
        used != 19 || year < 2000 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    *clock =
        static_cast<unsigned int>((bRtc2Days(year, month, day) - 1) * 86400LL + hour * 3600 + minute * 60 + second);
    return true;
}

constexpr const char* kCsvHeading = "point,time,temperature_deg%c,temperature_error,co2_ppm,co2_error,"
                                    "humidity_pct,humidity_error,logger_id,interval_s,record_count,device";

bool isCsvExport(const std::string& firstLine) { return firstLine.rfind("point,time,temperature_deg", 0) == 0; }

// The program's own CSV export as a download to import; the reason when it
// is not one. Not limited to a set's 5333 points: the archive takes any.
std::string readCsvExport(std::FILE* file, const std::string& path, archive::Download* d)
{
    d->origin = archive::Origin::Import;
    d->source = path;
    d->downloadedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::string line;
    int lineNo = 0;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++lineNo;
        if (lineNo == 1) {
            char heading[200];
            const char unit = line.size() > 26 ? line[26] : '?';
            std::snprintf(heading, sizeof heading, kCsvHeading, unit);
            if (line != heading || (unit != 'C' && unit != 'F'))
                return "line 1 is not the heading of the program's CSV export";
            d->unit = unit;
        } else if (!line.empty()) {
            const std::vector<std::string> f = csvFields(line);
            archive::Point p;
            if (f.size() != 12 || !csvClock(f[1], &p.clock) || !csvValue(f[2], f[3], &p.temperature) ||
                !csvValue(f[4], f[5], &p.co2) || !csvValue(f[6], f[7], &p.humidity))
                return "line " + std::to_string(lineNo) + " is damaged";
            d->loggerId = f[8];
            d->intervalSeconds = std::atoi(f[9].c_str());
            d->deviceNumber = std::atoi(f[11].c_str());
            d->points.push_back(p);
        }
        if (c == EOF)
            break;
        line.clear();
    }
    if (d->points.empty())
        return "it holds no rows";
    return {};
}

// A record file as the archive takes it: the header's logger, interval and
// unit, and its rows. A file carries no device name: it is the archive's
// from the logger's own downloads.
archive::Download recordFileDownload(const RecordFileContent& content, const std::string& path)
{
    archive::Download d;
    d.loggerId = content.info.id;
    d.deviceNumber = content.info.deviceId;
    d.origin = archive::Origin::Import;
    d.source = path;
    d.downloadedAt = static_cast<std::int64_t>(std::time(nullptr));
    d.intervalSeconds = content.info.sampleRate;
    d.unit = content.info.unit;
    d.points.reserve(content.points.size());
    for (const RecordFilePoint& p : content.points)
        d.points.push_back({p.stamp, p.temperature, p.co2, p.humidity});
    return d;
}

} // namespace

archive::FileRead readImportFile(const std::string& path, unsigned char configuredOrder)
{
    archive::FileRead read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        read.refusal = "the file cannot be opened.";
        return read;
    }
    char start[32] = {};
    const std::size_t got = std::fread(start, 1, sizeof start - 1, file);
    std::rewind(file);
    if (isCsvExport(std::string(start, got))) {
        const std::string refusal = readCsvExport(file, path, &read.download);
        std::fclose(file);
        if (!refusal.empty())
            read.refusal = refusal + ".";
        return read;
    }
    const RecordFileContent content = parseRecordFile(file, configuredOrder);
    std::fclose(file);
    if (!content.read.refusal.empty()) {
        read.refusal = content.read.refusal;
        return read;
    }
    if (content.points.empty()) {
        read.refusal = "it holds no points.";
        return read;
    }
    read.download = recordFileDownload(content, path);
    if (content.read.partial())
        read.note = partialReadText(content.read);
    return read;
}
