// Figures for the record table and the record file: filling the table with a
// full set, saving a full set, loading it with the whole refresh, and, as the
// peer, a short Python script that reads the same file and splits its rows.
// Prints medians; nothing is asserted.
#include <QFileInfo>
#include <QTemporaryDir>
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
#include "files/record_file.h"
#include "frame/flags.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/system.h"
#include "table/summary.h"
#include "table/table_view.h"

namespace {

// A full set: a day's swing of temperature, CO2 and humidity every minute,
// with one reading in twenty an error point.
void fillFullSet()
{
    clearFile_InfoData(0);
    fileMinMax_Init(0);
    unsigned int seed = 12345;
    auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int k = 0; k < kMaxPoints; ++k) {
        rtcPtr[0][k] = 760000000u + 60u * k;
        vTemPtr[0][k] = std::round((21.0 + 3.0 * std::sin(k / 229.0)) * 10) / 10;
        vTem2Ptr[0][k] = 450 + (k * 7) % 900;
        vRhPtr[0][k] = std::round((45.0 + 10.0 * std::cos(k / 300.0)) * 10) / 10;
        double* ch[3] = {vTemPtr[0], vTem2Ptr[0], vRhPtr[0]};
        for (double* c : ch)
            if (rnd() % 20 == 0)
                c[k] = 10000.0 + rnd() % 16;
        GetLogMaxMinVal(vTemPtr[0][k], vTem2Ptr[0][k], vRhPtr[0][k], 0);
    }
    loggedLength[0] = kMaxPoints;
    eLength[0] = kMaxPoints * 3;
    eSampleRate[0] = 60;
    std::strcpy(eId[0], "TLV4150");
    fileFirst = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!startPanelsOffscreen(argc, argv))
        return 1;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/full.txt";
    rt::setDocumentsFolderOverride(dir.path().toStdString());
    rt::setResponder([&](const rt::Prompt&, std::string* chosen) {
        if (chosen)
            *chosen = path;
        return 1;
    });
    startUp_Init();
    fillFullSet();
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    setFile_description(0);

    const int runs = 31;
    const double table = medianMs(runs, [] { update_table(0); });
    const double save = medianMs(runs, [] { SaveFileCallBack(0, 0, nullptr, 0); });
    fileSecond = 1;
    const double load = medianMs(runs, [] { load_file(1); });
    if (loggedLength[1] != kMaxPoints)
        std::fprintf(stderr, "the file did not load back: %d points\n", loggedLength[1]);

    std::string script = __FILE__;
    script = script.substr(0, script.find_last_of('/') + 1) + "peer_read.py";
    const std::string cmd = "python3 '" + script + "' '" + path + "' " + std::to_string(runs);
    double peer = -1;
    int peerPoints = 0;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf %d", &peer, &peerPoints) != 2)
            peer = -1;
        pclose(p);
    }

    std::printf("record set of %d points, %d runs each, medians:\n", kMaxPoints, runs);
    std::printf("  update_table, 6 columns, ~5%% error cells : %8.2f ms\n", table);
    std::printf("  save (Save command, %ld bytes)            : %8.2f ms\n",
                static_cast<long>(QFileInfo(QString::fromStdString(path)).size()), save);
    std::printf("  load with summary, statistics, chart, table: %8.2f ms\n", load);
    if (peer >= 0)
        std::printf("  peer: Python reads and splits the file     : %8.2f ms (%d rows)\n", peer, peerPoints);
    else
        std::printf("  peer: python3 could not be run\n");
    rt::setResponder({});
    return 0;
}
