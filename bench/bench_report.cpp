// Figures for the ventilation report: a year of one-minute readings (525 600
// rows) reported with JSON and PDF, beside pandas computing the same figures
// from the same rows (tests/report/report_figures.py, the report tests' own
// peer). Prints medians and whether both got the same figures; asserts
// nothing. Usage: bench_report [--keep DIR] (keeps the rows, JSON and PDFs);
// bench_report --week DIR writes a week's JSON and PDF into DIR and stops.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loggersim.h"
#include "report/figures.h"
#include "report/json.h"
#include "report/pdf.h"

namespace {

double medianMs(int runs, const std::function<void()>& fn)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        fn();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 2024 from New Year's Day, a reading a minute, with the logger stopped for
// a few hours now and then.
report::ReportInput aYear()
{
    report::ReportInput in;
    in.loggerId = "TLV4150";
    in.intervalS = 60;
    const std::uint32_t start = 24 * 365 * 86400u + 6 * 86400u; // 2024-01-01 00:00
    const int n = 366 * 1440;
    const auto points = loggersim::makeRecording(n, 60, start, 11);
    in.readings.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i % 50000 >= 49800)
            continue;
        const auto& p = points[static_cast<std::size_t>(i)];
        in.readings.push_back({start + 60u * static_cast<std::uint32_t>(i), loggersim::programValue(p, 0),
                               loggersim::programValue(p, 1), loggersim::programValue(p, 2)});
    }
    return in;
}

void writeRows(const report::ReportInput& in, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "clock,temperature,co2,humidity\n";
    char line[128];
    for (const report::Reading& r : in.readings) {
        std::snprintf(line, sizeof line, "%u,%.17g,%.17g,%.17g\n", r.clock, r.temperature, r.co2, r.humidity);
        out << line;
    }
}

// Whether the peer's limits, classes and days agree with ours.
bool sameFigures(const QJsonObject& ours, const QJsonObject& peer)
{
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
    const QJsonArray ol = ours["limits"].toArray(), pl = peer["limits"].toArray();
    if (ol.size() != pl.size() || ours["days"].toArray().size() != peer["days"].toArray().size())
        return false;
    for (qsizetype i = 0; i < ol.size(); ++i)
        if (!near(ol[i].toObject()["hours"].toDouble(), pl[i].toObject()["hours"].toDouble()) ||
            ol[i].toObject()["longest"].toObject()["start"] != pl[i].toObject()["longest"].toObject()["start"])
            return false;
    for (const char* c : {"I", "II", "III", "IV"})
        if (!near(ours["en16798"].toObject()[c].toDouble(), peer["en16798"].toObject()[c].toDouble()))
            return false;
    const QJsonArray od = ours["days"].toArray(), pd = peer["days"].toArray();
    for (qsizetype i = 0; i < od.size(); ++i)
        for (const char* k : {"mean", "p95"})
            if (!near(od[i].toObject()["co2"].toObject()[k].toDouble(),
                      pd[i].toObject()["co2"].toObject()[k].toDouble()))
                return false;
    return near(ours["excluded"].toObject()["gap_hours"].toDouble(),
                peer["excluded"].toObject()["gap_hours"].toDouble());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "UTC", 1); // the peer writes UTC offsets
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    QString folder = temp.path();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--keep") == 0)
            folder = QString::fromLocal8Bit(argv[i + 1]);
    bool weekOnly = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--week") == 0) {
            folder = QString::fromLocal8Bit(argv[i + 1]);
            weekOnly = true;
        }
    QDir().mkpath(folder);
    const auto file = [&](const char* name) { return QDir(folder).filePath(name).toStdString(); };

    const report::ReportInput year = aYear();
    report::ReportSettings settings;
    if (weekOnly) {
        report::ReportInput week = year;
        week.from = year.readings.front().clock + 28 * 86400; // Monday 29 January
        week.to = *week.from + 7 * 86400;
        const report::Report weekRep = *report::computeReport(week, settings).value;
        report::writeWholeFile(file("week.json"), report::reportJson(weekRep));
        const std::string why = report::writeReportPdf(weekRep, file("week.pdf"));
        std::printf("%s\n", why.empty() ? "week.json and week.pdf written" : why.c_str());
        return why.empty() ? 0 : 1;
    }
    std::printf("report of %zu one-minute readings (a year, %s)\n", year.readings.size(),
                settings.occupied.text().c_str());

    report::Report rep;
    const double computeMs = medianMs(5, [&] { rep = *report::computeReport(year, settings).value; });
    std::string json;
    const double jsonMs = medianMs(5, [&] {
        json = report::reportJson(rep);
        report::writeWholeFile(file("year.json"), json);
    });
    const double pdfMs = medianMs(3, [&] { report::writeReportPdf(rep, file("year.pdf")); });

    report::ReportInput week = year;
    week.from = year.readings.front().clock + 28 * 86400; // Monday 29 January
    week.to = *week.from + 7 * 86400;
    report::Report weekRep;
    const double weekMs = medianMs(5, [&] {
        weekRep = *report::computeReport(week, settings).value;
        report::writeWholeFile(file("week.json"), report::reportJson(weekRep));
        report::writeReportPdf(weekRep, file("week.pdf"));
    });

    writeRows(year, file("rows.csv"));
    {
        std::ofstream(file("settings.json")) << "{\"logger\": \"TLV4150\", \"interval_s\": 60, \"unit\": \"C\", "
                                                "\"limits\": [1000, 1400, 2000], \"outdoor_ppm\": 400, "
                                                "\"temperature_band_c\": [20, 26], \"humidity_band\": [30, 60], "
                                                "\"occupied\": \"Mon-Fri 08:00-16:00\"}";
    }
    std::vector<double> pyRead, pyCompute, pyProcess;
    QByteArray peerJson;
    for (int run = 0; run < 3; ++run) {
        QProcess py;
        QElapsedTimer t;
        t.start();
        py.start(TALVERION_PANDAS_PYTHON,
                 {TALVERION_SOURCE_DIR "/tests/report/report_figures.py", QString::fromStdString(file("rows.csv")),
                  QString::fromStdString(file("settings.json")), "--time"});
        if (!py.waitForFinished(600000) || py.exitCode() != 0) {
            std::fprintf(stderr, "pandas peer failed: %s\n", py.readAllStandardError().constData());
            return 1;
        }
        pyProcess.push_back(static_cast<double>(t.elapsed()));
        double r = 0, c = 0;
        std::sscanf(py.readAllStandardError().constData(), "read %lf compute %lf", &r, &c);
        pyRead.push_back(r * 1000);
        pyCompute.push_back(c * 1000);
        peerJson = py.readAllStandardOutput();
    }
    const bool same = sameFigures(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object(),
                                  QJsonDocument::fromJson(peerJson).object());

    std::printf("%-44s %10s\n", "step (median)", "ms");
    std::printf("%-44s %10.1f\n", "TALVERION: figures of the year", computeMs);
    std::printf("%-44s %10.1f\n", "TALVERION: JSON of the year, written", jsonMs);
    std::printf("%-44s %10.1f\n", "TALVERION: PDF of the year, written", pdfMs);
    std::printf("%-44s %10.1f\n", "TALVERION: figures + JSON + PDF", computeMs + jsonMs + pdfMs);
    std::printf("%-44s %10.1f\n", "TALVERION: a week, figures + JSON + PDF", weekMs);
    std::printf("%-44s %10.1f\n", "pandas: read the rows (read_csv)", median(pyRead));
    std::printf("%-44s %10.1f\n", "pandas: figures of the year", median(pyCompute));
    std::printf("%-44s %10.1f\n", "pandas: whole process (start, read, figures)", median(pyProcess));
    std::printf("figures: pandas / TALVERION = %.1f; same figures: %s\n", median(pyCompute) / computeMs,
                same ? "yes" : "NO");
    std::printf("year: %.1f occupied hours, %ld days, %.1f h above 1000 ppm, EN 16798-1 met for 95 %%: %s\n",
                rep.occupiedHours, static_cast<long>(rep.days.size()), rep.limits[0].hours,
                rep.en16798.met95 ? report::categoryName(*rep.en16798.met95) : "-");
    return same ? 0 : 1;
}
