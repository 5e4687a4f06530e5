#include <cmath>
#include <cstdio>
#include <string>

#include "fuzz_targets.h"
#include "records/clock.h"
#include "records/csv_columns.h"
#include "records/reading.h"

namespace {

CsvExportContent readText(const std::string& text)
{
    // An anonymous temporary file, as the import reads a real file.
    std::FILE* f = std::tmpfile();
    fuzzCheck(f != nullptr, "temporary file");
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    CsvExportContent content = readCsvExport(f);
    std::fclose(f);
    return content;
}

// A reading as the import may hand it to the archive: a measurement within
// the file's range, or 10000 plus a code the error cell can hold.
bool fileReading(double value)
{
    if (!isErrorReading(value))
        return std::isfinite(value) && value >= kLowestReading;
    return value == std::floor(value) && value <= kErrorFloor + kMaxErrorCode;
}

std::string writeText(const CsvExportContent& content)
{
    std::string out;
    appendCsvHeading(out, content.unit == 'F');
    CsvRow row;
    row.loggerId = content.loggerId;
    row.intervalSeconds = content.intervalSeconds;
    row.recordCount = static_cast<long long>(content.points.size()) * 3;
    row.device = content.device;
    for (const CsvPoint& p : content.points) {
        ++row.point;
        row.clock = p.clock;
        row.temperature = p.temperature;
        row.co2 = p.co2;
        row.humidity = p.humidity;
        appendCsvRow(out, row);
    }
    return out;
}

} // namespace

int fuzzCsvImport(const std::uint8_t* data, std::size_t size)
{
    const CsvExportContent first = readText(std::string(reinterpret_cast<const char*>(data), size));
    fuzzCheck(first.refusal.empty() != first.points.empty(), "a file is taken with its rows or refused with none");
    if (!first.refusal.empty())
        return 0;
    const auto end = static_cast<std::uint32_t>(civilSeconds(2100, 1, 1, 0, 0, 0) - civilSeconds(2000, 1, 1, 0, 0, 0));
    for (const CsvPoint& p : first.points) {
        fuzzCheck(p.clock < end, "a time of the years 2000 to 2099");
        fuzzCheck(fileReading(p.temperature) && fileReading(p.co2) && fileReading(p.humidity),
                  "every reading one that a file holds");
    }
    // What the import took, written by the export's writer, is taken again
    // as the same kind of reading at the same time, and writes the same bytes.
    const std::string written = writeText(first);
    const CsvExportContent second = readText(written);
    fuzzCheck(second.refusal.empty() && second.points.size() == first.points.size(), "the export's rows are taken");
    for (std::size_t k = 0; k < first.points.size(); ++k) {
        const CsvPoint& a = first.points[k];
        const CsvPoint& b = second.points[k];
        fuzzCheck(a.clock == b.clock, "a row keeps its time");
        fuzzCheck(isErrorReading(a.temperature) == isErrorReading(b.temperature) &&
                      isErrorReading(a.co2) == isErrorReading(b.co2) &&
                      isErrorReading(a.humidity) == isErrorReading(b.humidity),
                  "a measurement stays a measurement, an error point an error point");
    }
    fuzzCheck(second.loggerId == first.loggerId && second.unit == first.unit, "the ID and the unit stay");
    fuzzCheck(writeText(second) == written, "written, read and written again gives the same bytes");
    return 0;
}
