// Fixture for the table, summary and record-file tests: the real main panel
// in its start-up state, dates year-month-day, a fixed "now", a documents
// folder of the test's own, and helpers that fill a record set.
#pragma once

#include <QTemporaryDir>
#include <ctime>
#include <string>

#include "app/shell.h"
#include "app_fixture.h"
#include "frame/flags.h"
#include "frame/ids.h"
#include "local_time.h"
#include "records/clock.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/clock.h"
#include "rt/panel.h"
#include "rt/system.h"
#include "table/summary.h"

// 2024-01-31 14:25:30 as a broken-down local time.
inline std::tm exampleNow() { return localTime(2024, 1, 31, 14, 25, 30); }

// Clock value of a date and time, year-month-day.
inline unsigned int clockOf(const char* date, const char* time)
{
    char d[16], t[16];
    std::snprintf(d, sizeof d, "%s", date);
    std::snprintf(t, sizeof t, "%s", time);
    const unsigned char keep = dateFormat;
    dateFormat = 2;
    unsigned int v = 0;
    rtc2CRtc(d, t, &v);
    dateFormat = keep;
    return v;
}

struct Point {
    double temp, co2, rh;
};

class RecordSetTest : public AppTest {
protected:
    QTemporaryDir docs;
    unsigned char savedFormat = 0;

    void SetUp() override
    {
        AppTest::SetUp();
        savedFormat = dateFormat;
        dateFormat = 2;
        rt::setFakeNow(exampleNow());
        rt::setDocumentsFolderOverride(docs.path().toStdString() + "/Documents");
        fileName[0] = '\0';
    }
    void TearDown() override
    {
        rt::setFakeNow(std::nullopt);
        rt::setDocumentsFolderOverride("");
        dateFormat = savedFormat;
        resetRecordStore();
        resetFlags();
        AppTest::TearDown();
    }

    // Fills a set with points one `rate` apart from `start`, flags it as
    // holding data and sets its information fields to match.
    static void fillSet(int set, const std::vector<Point>& points, unsigned int start, int rate,
                        const char* id = "TLV001", char unit = 'C')
    {
        clearFile_InfoData(static_cast<signed char>(set));
        fileMinMax_Init(static_cast<signed char>(set));
        for (size_t k = 0; k < points.size(); ++k) {
            rtcPtr[set][k] = start + static_cast<unsigned int>(k * rate);
            vTemPtr[set][k] = points[k].temp;
            vTem2Ptr[set][k] = points[k].co2;
            vRhPtr[set][k] = points[k].rh;
            GetLogMaxMinVal(points[k].temp, points[k].co2, points[k].rh, static_cast<signed char>(set));
        }
        loggedLength[set] = static_cast<int>(points.size());
        eLength[set] = static_cast<int>(points.size()) * 3;
        eSampleRate[set] = rate;
        std::snprintf(eId[set], sizeof eId[set], "%s", id);
        eUnit[set] = unit;
        (set == 0 ? fileFirst : fileSecond) = 1;
    }

    std::string docsPath(const std::string& name) const { return docs.path().toStdString() + "/" + name; }
    static std::string status() { return rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS); }
    static int statusColor() { return rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS); }
};
