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
#include "report/calendar.h"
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

// A history of two downloads of one logger: the first week at one minute,
// then a download at ten seconds that began an hour before the first ended
// (the hour's readings interleave, some clock values twice).
ReportInput twoDownloads()
{
    ReportInput in = twoWeeks('C');
    const std::uint32_t secondStart = clockAt(2024, 2, 5, 0, 0, 0) - 3600;
    std::erase_if(in.readings, [&](const Reading& r) { return r.clock >= secondStart + 3600; });
    const auto points = loggersim::makeRecording(7 * 8640 + 360, 10, secondStart, 11);
    for (std::size_t i = 0; i < points.size(); ++i)
        in.readings.push_back(Reading{secondStart + 10 * static_cast<std::uint32_t>(i),
                                      loggersim::programValue(points[i], 0), loggersim::programValue(points[i], 1),
                                      loggersim::programValue(points[i], 2), 10});
    return in;
}

void writeRows(const ReportInput& in, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "clock,temperature,co2,humidity,interval\n";
    char line[160];
    for (const Reading& r : in.readings) {
        std::snprintf(line, sizeof line, "%u,%.17g,%.17g,%.17g,%u\n", r.clock, r.temperature, r.co2, r.humidity,
                      r.interval != 0 ? r.interval : static_cast<unsigned>(in.intervalS));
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
        bool twoDownloads = false;
        // The period asked for, in days before the first and after the
        // last reading's day; the closed days; the profile.
        bool period = false;
        const char* closed = "";
        const char* profile = "general";
        const char* ventilation = "natural";
    };
    const Case cases[] = {{'C', "800,1000,1100", "Mon-Fri 08:00-16:00"},
                          {'F', "1000,1400,2000", "Mon-Fri 07:30-17:00; Sat 09:00-12:00"},
                          {'C', "600,1000", "all"},
                          {'C', "1000,1400,2000", "Mon-Fri 08:00-16:00", true},
                          {'C', "1000,2000", "Mon-Fri 08:00-16:00", false, true, "2024-02-01..2024-02-02, 2024-02-08",
                           "school", "natural"},
                          {'C', "1000,2000", "Mon-Fri 07:00-17:00", true, true, "2024-02-06", "school", "mechanical"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.unit) + " " + c.limits + " " + c.occupied + (c.twoDownloads ? " 10s+60s" : "") +
                     " closed " + c.closed + " " + c.profile);
        ReportInput in = c.twoDownloads ? twoDownloads() : twoWeeks(c.unit);
        ReportSettings settings;
        settings.limitsPpm = *parseLimits(c.limits).value;
        settings.occupied = *OccupiedHours::parse(c.occupied).value;
        settings.outdoorPpm = 420;
        settings.closed = *ClosedDays::parse(c.closed).value;
        settings.profile = *parseProfile(c.profile).value;
        settings.ventilation = *parseVentilation(c.ventilation).value;
        std::string period;
        if (c.period) {
            in.from = clockAt(2024, 1, 26);
            in.to = clockAt(2024, 2, 16);
            period = ", \"from\": " + std::to_string(*in.from) + ", \"to\": " + std::to_string(*in.to);
        }
        std::string closed;
        for (const auto& [first, last] : settings.closed.ranges())
            closed += (closed.empty() ? "[\"" : ", [\"") + dateText(first) + "\", \"" + dateText(last) + "\"]";
        const auto rep = computeReport(in, settings);
        ASSERT_TRUE(rep) << rep.error;
        // The recording must reach the figures it is meant to check.
        ASSERT_GT(rep.value->limits[0].hours, 1.0);
        ASSERT_GT(rep.value->errors, 0);
        ASSERT_GT(rep.value->gapHours, 0.0);
        if (c.period) {
            ASSERT_GT(rep.value->coverage.beforeFirstHours, 0.0);
        }
        if (*c.closed) {
            ASSERT_GT(rep.value->coverage.closedHours, 0.0);
        }

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string rows = dir.filePath("rows.csv").toStdString();
        const std::string settingsPath = dir.filePath("settings.json").toStdString();
        writeRows(in, rows);
        std::ofstream(settingsPath) << "{\"logger\": \"TLV4150\", \"interval_s\": 60, \"unit\": \"" << c.unit
                                    << "\", \"limits\": [" << c.limits
                                    << "], \"outdoor_ppm\": 420, \"temperature_band_c\": [20, 26], "
                                       "\"humidity_band\": [30, 60], \"occupied\": \""
                                    << c.occupied << "\", \"closed_days\": [" << closed << "], \"profile\": \""
                                    << c.profile << "\", \"ventilation\": \"" << c.ventilation << "\"" << period << "}";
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
        if (!c.twoDownloads && !*c.closed) {
            ASSERT_EQ(peer.object().value("days").toArray().size(),
                      c.occupied[0] == 'a' ? 14 : 10 + (c.unit == 'F' ? 2 : 0));
        }
        expectSame(ours.object(), peer.object(), "report");
    }
}
