// Figures for getting data out: the CSV export of a full set beside the
// program's own Save of the same set and beside Python writing the same CSV
// (bench/peer_write_csv.py), and the chart export to PNG, SVG and PDF beside
// printing the window to a PDF. Prints medians and ratios; asserts nothing.
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "bench_timing.h"
#include "chart/chart_export.h"
#include "files/csv_format.h"
#include "files/record_file.h"
#include "frame/flags.h"
#include "frame/refresh.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/print.h"
#include "rt/system.h"

namespace {

// A full set as bench_files makes it: a minute apart, one reading in twenty
// an error point.
void fillFullSet(int set, unsigned int start)
{
    clearFile_InfoData(static_cast<signed char>(set));
    fileMinMax_Init(static_cast<signed char>(set));
    // A small generator with a fixed seed per set repeats the same errors on each run. Unsigned
    // arithmetic wraps by definition, and the shift keeps the upper 16 bits, since the low bits of
    // such a generator repeat after short cycles.
    unsigned int seed = 12345u + static_cast<unsigned>(set);
    auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int k = 0; k < kMaxPoints; ++k) {
        rtcPtr[set][k] = start + 60u * static_cast<unsigned>(k);
        // Rounded to one decimal: 18 to 24 degrees for set 0 and one more for set 1. CO2 below
        // runs from 450 to 1349; k = 129 gives 903 % 900 = 3, hence 453.
        vTemPtr[set][k] = std::round((21.0 + 3.0 * std::sin(k / 229.0) + set) * 10) / 10;
        vTem2Ptr[set][k] = 450 + (k * 7) % 900;
        vRhPtr[set][k] = std::round((45.0 + 10.0 * std::cos(k / 300.0)) * 10) / 10;
        double* ch[3] = {vTemPtr[set], vTem2Ptr[set], vRhPtr[set]};
        // Errors overwrite finished readings, each channel drawing separately, with codes from
        // 10000 to 10015.
        for (double* c : ch)
            if (rnd() % 20 == 0)
                c[k] = 10000.0 + rnd() % 16;
        // Called after the errors are in place, so it gets the values as stored.
        GetLogMaxMinVal(vTemPtr[set][k], vTem2Ptr[set][k], vRhPtr[set][k], static_cast<signed char>(set));
    }
    loggedLength[set] = kMaxPoints;
    eLength[set] = kMaxPoints * 3;
    eSampleRate[set] = 60;
    // The destination must have room for eight bytes, the terminator included.
    std::strcpy(eId[set], "TLV4150");
    (set == 0 ? fileFirst : fileSecond) = 1;
}

// A file that cannot be opened makes the answer false, the same as a difference in content.
bool sameBytes(const std::string& a, const std::string& b)
{
    QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

long sizeOf(const std::string& path) { return static_cast<long>(QFileInfo(QString::fromStdString(path)).size()); }

} // namespace

int main(int argc, char** argv)
{
    if (!startPanelsOffscreen(argc, argv))
        return 1;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string txt = base + "/full.txt", csv = base + "/full.csv", peerCsv = base + "/peer.csv";
    rt::setDocumentsFolderOverride(base);
    // Answers each prompt with 1 and, where a path is asked for, with txt, so repeated Saves write
    // to one file without waiting for a user. It holds txt by reference and is therefore removed
    // before main returns.
    rt::setResponder([&](const rt::Prompt&, std::string* chosen) {
        if (chosen)
            *chosen = txt;
        return 1;
    });
    startUp_Init();
    fillFullSet(0, 760000000u);
    fillFullSet(1, 760000000u);
    showRecordSets(0, 0);

    const int runs = 31;
    // Save has to run before the Python peer, which is handed the record file written here.
    const double save = medianMs(runs, [] { SaveFileCallBack(0, 0, nullptr, 0); });
    const double toCsv = medianMs(runs, [&] { writeCsvFile(0, csv); });

    // The script is looked for beside this source file. With no slash in the path, find_last_of
    // gives npos, npos + 1 is 0, and the bare script name remains.
    std::string script = __FILE__;
    script = script.substr(0, script.find_last_of('/') + 1) + "peer_write_csv.py";
    const std::string cmd = "python3 '" + script + "' '" + txt + "' '" + peerCsv + "' " + std::to_string(runs);
    double peer = -1;
    int peerRows = 0;
    // popen starts a shell, so it can succeed even without python3; the missing figures in the
    // output are what leave peer at -1.
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf %d", &peer, &peerRows) != 2)
            peer = -1;
        pclose(p);
    }

    // The window as the user sees it, both sets drawn.
    QWidget* w = rt::panelWidget(hMainPanel);
    w->resize(1240, 740);
    // No event loop is running here, so the layouts are activated by hand; the second pass lets
    // inner layouts follow sizes their parents took in the first.
    for (int pass = 0; pass < 2; ++pass)
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->layout())
                child->layout()->activate();
    showRecordSets(1, 0);
    const int chartRuns = 11;
    struct Shot {
        const char* name;
        ChartImageFormat format;
        double scale;
        std::string path;
        double ms = 0;
    } shots[] = {
        {"PNG, screen size", CHART_PNG, 1, base + "/c1.png"},
        {"PNG, 4 x screen size", CHART_PNG, 4, base + "/c4.png"},
        {"SVG", CHART_SVG, 1, base + "/c.svg"},
        {"PDF", CHART_PDF, 1, base + "/c.pdf"},
    };
    // By reference, so the median is kept in the table for printing. Each run writes the same path
    // again, and the size printed later is that of the last one.
    for (Shot& s : shots)
        s.ms = medianMs(chartRuns, [&] { exportChart(s.format, s.scale, s.path); });
    // Printing is sent to a file just for this measurement and switched back right after it.
    rt::setPrintToPdf(base + "/window.pdf");
    const double print = medianMs(chartRuns, [] { rt::PrintPanel(hMainPanel, false); });
    rt::clearPrintToPdf();

    std::printf("record set of %d points, %d runs each, medians:\n", kMaxPoints, runs);
    std::printf("  Save (record file, %ld bytes)         : %8.2f ms\n", sizeOf(txt), save);
    // Above 1 means the export is slower than Save; the peer's ratio below is the other way round,
    // so there above 1 means the export is faster.
    std::printf("  CSV export (%ld bytes)                : %8.2f ms  (%.2f x Save)\n", sizeOf(csv), toCsv,
                toCsv / save);
    if (peer >= 0) {
        std::printf("  peer: Python csv writes it (%ld bytes): %8.2f ms  (CSV export is %.1f x faster)\n",
                    sizeOf(peerCsv), peer, peer / toCsv);
        // Identical bytes show that both programs did the same work, which is what makes their
        // times comparable.
        std::printf("  the two CSV files are %s\n", sameBytes(csv, peerCsv) ? "byte-identical" : "different");
    } else
        std::printf("  peer: python3 could not be run\n");
    int left, top, width, height;
    chartExportArea(&left, &top, &width, &height);
    std::printf("chart export, both sets (2 x %d points), area %dx%d px, %d runs each, medians:\n", kMaxPoints, width,
                height, chartRuns);
    for (const Shot& s : shots)
        std::printf("  %-22s: %8.2f ms  %9ld bytes  (%.2f x printing the window to PDF)\n", s.name, s.ms,
                    sizeOf(s.path), s.ms / print);
    std::printf("  printing the window to PDF: %8.2f ms  %9ld bytes\n", print, sizeOf(base + "/window.pdf"));
    rt::setResponder({});
    return 0;
}
