// The report's files: the JSON a script reads (its keys, nulls where there is
// no time behind a share, whole or not at all) and the PDF a surveyor hands
// over (A4, three pages for a week: the figures, the charts, the days).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "loggersim.h"
#include "report/figures.h"
#include "report/json.h"
#include "report/pdf.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

// A working week of ten-minute readings from the logger simulator.
ReportInput aWeek()
{
    // The settings are left at their defaults, so the unit, range and occupied hours come from the
    // report code itself.
    ReportInput in;
    in.loggerId = "TLV4150";
    in.intervalS = 600;
    const std::uint32_t start = clockAt(2024, 1, 29);
    // 7 * 144 points of 600 s make 604800 s, exactly seven days. The last reading is stamped
    // Sunday 23:50 and stands for its ten minutes, so the range ends on Monday 5 February at
    // 00:00.
    const auto points = loggersim::makeRecording(7 * 144, 600, start, 3);
    // The simulator's channels 0, 1 and 2 are temperature, CO2 and humidity, in the order of
    // Reading's members. The braces fill them by position, so the two orders must stay in step.
    for (std::size_t i = 0; i < points.size(); ++i)
        in.readings.push_back({start + 600 * static_cast<std::uint32_t>(i), loggersim::programValue(points[i], 0),
                               loggersim::programValue(points[i], 1), loggersim::programValue(points[i], 2)});
    return in;
}

QJsonObject parsed(const std::string& json)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. After a parse error the object is empty and the caller's own checks fail as well.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

} // namespace

TEST(ReportJson, KeysAScriptReads)
{
    // The zone must be set before the report is made, as the +01:00 in the expected times is
    // Berlin's winter offset. The setting belongs to the process and stays after this test.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const auto rep = computeReport(aWeek(), ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    const QJsonObject o = parsed(reportJson(*rep.value));
    EXPECT_EQ(o["logger"].toString(), "TLV4150");
    EXPECT_EQ(o["from"].toString(), "2024-01-29T00:00:00+01:00");
    EXPECT_EQ(o["to"].toString(), "2024-02-05T00:00:00+01:00");
    EXPECT_EQ(o["interval_s"].toInt(), 600);
    const QJsonArray limits = o["limits"].toArray();
    ASSERT_EQ(limits.size(), 3);
    EXPECT_EQ(limits[0].toObject()["ppm"].toDouble(), 1000);
    for (const char* key : {"ppm", "hours", "share", "longest"})
        EXPECT_TRUE(limits[0].toObject().contains(key)) << key;
    const QJsonObject longest = limits[0].toObject()["longest"].toObject();
    for (const char* key : {"start", "end", "hours"})
        EXPECT_TRUE(longest.contains(key)) << key;
    // Nothing in this recording reaches 2000 ppm: no episode, a share of 0.
    EXPECT_TRUE(limits[2].toObject()["longest"].isNull());
    EXPECT_EQ(limits[2].toObject()["share"].toDouble(-1), 0.0);

    const QJsonArray days = o["days"].toArray();
    ASSERT_EQ(days.size(), 5); // Monday to Friday
    const QJsonObject monday = days[0].toObject();
    EXPECT_EQ(monday["date"].toString(), "2024-01-29");
    // Eight occupied hours with six readings each; the reading at 16:00 is already outside.
    EXPECT_EQ(monday["readings"].toInt(), 48);
    // A statistic without a valid reading behind it is null, so isDouble() also shows that each
    // channel had one on Monday.
    for (const char* channel : {"co2", "temperature", "humidity"})
        for (const char* key : {"min", "mean", "max", "p50", "p90", "p95"})
            EXPECT_TRUE(monday[channel].toObject()[key].isDouble()) << channel << " " << key;

    // A valid CO2 reading falls in exactly one category, so the four shares add up to 1. The
    // tolerance only covers the rounding of the sum.
    double sum = 0;
    for (const char* c : {"I", "II", "III", "IV"})
        sum += o["en16798"].toObject()[c].toDouble();
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // A category is written as text; without any valid CO2 reading the value is null, as the next
    // test shows.
    EXPECT_TRUE(o["en16798"].toObject()["met_95"].isString());
    for (const char* key : {"below_1000", "1000_2000", "above_2000"})
        EXPECT_TRUE(o["uba"].toObject()[key].isDouble()) << key;
    for (const char* key : {"temperature", "humidity"}) {
        // -1 lies outside the range checked below, so a null or a missing key fails too.
        const double s = o["comfort"].toObject()[key].toDouble(-1);
        EXPECT_GE(s, 0.0);
        EXPECT_LE(s, 1.0);
    }
    EXPECT_TRUE(o["excluded"].toObject()["errors"].isDouble());
    // The simulated readings follow each other without a break, so no occupied time is missing.
    EXPECT_EQ(o["excluded"].toObject()["gap_hours"].toDouble(-1), 0.0);
    EXPECT_EQ(o["settings"].toObject()["occupied"].toString(), "Mon-Fri 08:00-16:00");
}

// The JSON is valid UTF-8 whatever bytes an ID holds: a byte of another
// code page is its Latin-1 character, a character of UTF-8 stays as it is.
TEST(ReportJson, AnIdThatIsNotUtf8GivesValidJson)
{
    struct Case {
        const char* id;
        const char* read;
    };
    const Case cases[] = {
        {"T\xE9ST", "T\u00e9ST"},
        {"\xC3\xA4\xFF\xC3", "\u00e4\u00ff\u00c3"},
        {"\xED\xA0\x80\xF4\x90\x80\x80", "\u00ed\u00a0\u0080\u00f4\u0090\u0080\u0080"}, // surrogate, above U+10FFFF
        {"\xE2\x82\xAC \"q\" \x1b", "\u20ac \"q\" \u001b"},
    };
    for (const Case& c : cases) {
        ReportInput in = aWeek();
        in.loggerId = c.id;
        const auto rep = computeReport(in, ReportSettings{});
        ASSERT_TRUE(rep) << rep.error;
        const std::string json = reportJson(*rep.value);
        EXPECT_TRUE(QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size())).toUtf8() ==
                    QByteArray(json.data(), static_cast<qsizetype>(json.size())))
            << "not UTF-8: " << c.id;
        EXPECT_EQ(parsed(json)["logger"].toString(), QString::fromUtf8(c.read)) << c.id;
    }
}

TEST(ReportJson, NoValidReadingGivesNullShares)
{
    // Only error points in the occupied hours: the figures say there was no
    // time to share out rather than a share of 0.
    ReportInput in;
    in.intervalS = 60;
    // Monday 09:00 is inside the default occupied hours, so the reading counts. The arguments
    // after the clock are CO2, temperature and humidity, and all three are error points.
    in.readings = {co2At(clockAt(2024, 1, 29, 9), err(3), err(5), err(7))};
    const auto rep = computeReport(in, ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    const QJsonObject o = parsed(reportJson(*rep.value));
    EXPECT_TRUE(o["limits"].toArray()[0].toObject()["share"].isNull());
    EXPECT_TRUE(o["en16798"].toObject()["met_95"].isNull());
    EXPECT_TRUE(o["comfort"].toObject()["humidity"].isNull());
    // The day is still listed although it has no valid value; only its statistics are null.
    EXPECT_TRUE(o["days"].toArray()[0].toObject()["co2"].toObject()["p95"].isNull());
    // Errors are counted per channel and not per reading: one reading with three error points
    // gives 3.
    EXPECT_EQ(o["days"].toArray()[0].toObject()["errors"].toInt(), 3);
    EXPECT_EQ(o["excluded"].toObject()["errors"].toInt(), 3);
}

TEST(ReportJson, FileIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("report.json").toStdString();
    // An empty text means success. The second write must replace the first completely, so the file
    // is compared whole below.
    EXPECT_EQ(writeWholeFile(path, "{\"old\": 1}\n"), "");
    EXPECT_EQ(writeWholeFile(path, "{\"new\": 2}\n"), "");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "{\"new\": 2}\n");
    // A folder that does not exist: a reason, and nothing left behind.
    const std::string bad = dir.filePath("missing/report.json").toStdString();
    EXPECT_NE(writeWholeFile(bad, "{}"), "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(bad)));
    // Only report.json may be in the folder: neither the two good writes nor the failed one leaves
    // another file there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(ReportPdf, AWeekOnFourA4Pages)
{
    const auto rep = computeReport(aWeek(), ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("week.pdf").toStdString();
    ASSERT_EQ(writeReportPdf(*rep.value, path), "");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Page objects (the first page, the charts, the ventilation page and the
    // days), and A4 (595 x 842 points) as their media box.
    const QRegularExpression page("/Type\\s*/Page[^s]");
    EXPECT_EQ(QString::fromLatin1(pdf).count(page), 4);
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595") || pdf.contains("/MediaBox [ 0 0 595")) << pdf.left(2000).data();
    // The only file in the folder: nothing left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(ReportPdf, UnwritablePlaceGivesAReason)
{
    const auto rep = computeReport(aWeek(), ReportSettings{});
    ASSERT_TRUE(rep) << rep.error;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "no/such" does not exist and the writer does not create it; the returned text is
    // then the reason and not empty.
    EXPECT_NE(writeReportPdf(*rep.value, dir.filePath("no/such/folder.pdf").toStdString()), "");
}
