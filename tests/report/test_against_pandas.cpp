// A realistic recording's report checked against an independent computation
// of the same rules in Python with pandas (tests/report/report_figures.py),
// from the same rows: every figure a script reads from the JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "loggersim.h"
#include "report/figures.h"
#include "report/json.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

// Two weeks of one-minute readings from the logger simulator's recording
// (CO2 rising while the room is in use, error points now and then), with
// two cuts where the logger was stopped and one reading delivered twice.
ReportInput twoWeeks(char unit)
{
    ReportInput in;
    in.loggerId = "TLV4150";
    in.intervalS = 60;
    in.unit = unit;
    const std::uint32_t start = clockAt(2024, 1, 29, 0, 0, 0);
    const auto points = loggersim::makeRecording(14 * 1440, 60, start, 7);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if ((i >= 2 * 1440 + 600 && i < 2 * 1440 + 700) || (i >= 8 * 1440 + 545 && i < 8 * 1440 + 547))
            continue;
        Reading r{start + 60 * static_cast<std::uint32_t>(i), loggersim::programValue(points[i], 0),
                  loggersim::programValue(points[i], 1), loggersim::programValue(points[i], 2)};
        if (unit == 'F' && r.temperature < 10000)
            r.temperature = std::round((r.temperature * 9 / 5 + 32) * 10) / 10 + 0.00001;
        in.readings.push_back(r);
    }
    in.readings.push_back(in.readings[5000]);
    return in;
}

void writeRows(const ReportInput& in, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "clock,temperature,co2,humidity\n";
    char line[128];
    for (const Reading& r : in.readings) {
        std::snprintf(line, sizeof line, "%u,%.17g,%.17g,%.17g\n", r.clock, r.temperature, r.co2, r.humidity);
        out << line;
    }
}

// Every key of the peer's figures must be in ours with the same value;
// numbers agree to rounding (sums and interpolation may run in another
// order).
void expectSame(const QJsonValue& ours, const QJsonValue& peer, const std::string& where)
{
    if (peer.isObject()) {
        ASSERT_TRUE(ours.isObject()) << where;
        const QJsonObject p = peer.toObject();
        for (auto it = p.begin(); it != p.end(); ++it) {
            ASSERT_TRUE(ours.toObject().contains(it.key())) << where << "." << it.key().toStdString();
            expectSame(ours.toObject().value(it.key()), it.value(), where + "." + it.key().toStdString());
        }
    } else if (peer.isArray()) {
        ASSERT_TRUE(ours.isArray()) << where;
        ASSERT_EQ(ours.toArray().size(), peer.toArray().size()) << where;
        for (qsizetype i = 0; i < peer.toArray().size(); ++i)
            expectSame(ours.toArray().at(i), peer.toArray().at(i), where + "[" + std::to_string(i) + "]");
    } else if (peer.isDouble()) {
        ASSERT_TRUE(ours.isDouble()) << where;
        EXPECT_NEAR(ours.toDouble(), peer.toDouble(), 1e-9 * std::max(1.0, std::fabs(peer.toDouble()))) << where;
    } else {
        EXPECT_EQ(ours, peer) << where;
    }
}

} // namespace

TEST(ReportAgainstPandas, TwoWeeksOfOneMinuteReadings)
{
    // In UTC, so that the peer writes the same offsets without a zone
    // database; the change of clocks has a hand-worked case of its own.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        char unit;
        const char* limits;
        const char* occupied;
    };
    const Case cases[] = {{'C', "800,1000,1100", "Mon-Fri 08:00-16:00"},
                          {'F', "1000,1400,2000", "Mon-Fri 07:30-17:00; Sat 09:00-12:00"},
                          {'C', "600,1000", "all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.unit) + " " + c.limits + " " + c.occupied);
        const ReportInput in = twoWeeks(c.unit);
        ReportSettings settings;
        settings.limitsPpm = *parseLimits(c.limits).value;
        settings.occupied = *OccupiedHours::parse(c.occupied).value;
        settings.outdoorPpm = 420;
        const auto rep = computeReport(in, settings);
        ASSERT_TRUE(rep) << rep.error;
        // The recording must reach the figures it is meant to check.
        ASSERT_GT(rep.value->limits[0].hours, 1.0);
        ASSERT_GT(rep.value->errors, 0);
        ASSERT_GT(rep.value->gapHours, 0.0);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string rows = dir.filePath("rows.csv").toStdString();
        const std::string settingsPath = dir.filePath("settings.json").toStdString();
        writeRows(in, rows);
        std::ofstream(settingsPath) << "{\"logger\": \"TLV4150\", \"interval_s\": 60, \"unit\": \"" << c.unit
                                    << "\", \"limits\": [" << c.limits
                                    << "], \"outdoor_ppm\": 420, \"temperature_band_c\": [20, 26], "
                                       "\"humidity_band\": [30, 60], \"occupied\": \""
                                    << c.occupied << "\"}";
        QProcess py;
        py.start(TALVERION_PANDAS_PYTHON, {TALVERION_SOURCE_DIR "/tests/report/report_figures.py",
                                           QString::fromStdString(rows), QString::fromStdString(settingsPath)});
        ASSERT_TRUE(py.waitForFinished(120000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        QJsonParseError perr{};
        const QJsonDocument peer = QJsonDocument::fromJson(py.readAllStandardOutput(), &perr);
        ASSERT_EQ(perr.error, QJsonParseError::NoError) << perr.errorString().toStdString();
        const QJsonDocument ours = QJsonDocument::fromJson(QByteArray::fromStdString(reportJson(*rep.value)), &perr);
        ASSERT_EQ(perr.error, QJsonParseError::NoError) << perr.errorString().toStdString();
        ASSERT_EQ(peer.object().value("days").toArray().size(),
                  c.occupied[0] == 'a' ? 14 : 10 + (c.unit == 'F' ? 2 : 0));
        expectSame(ours.object(), peer.object(), "report");
    }
}
