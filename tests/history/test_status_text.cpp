// The History window's status lines from plain values: what wins over what
// (a failure over loading over the drawing), what each level is called, and
// the hours above each limit while counting, once counted, and with the
// exact time above among readings.
#include <gtest/gtest.h>

#include "history/status_text.h"

using namespace history;

namespace {

struct StatusCase {
    const char* what;
    StatusFacts facts;
    const char* expected;
};

LimitHours counted(double ppm, std::int64_t above, std::int64_t hours)
{
    return LimitHours{ppm, PeakHours::Count{above, hours}, std::nullopt};
}

} // namespace

TEST(HistoryStatusText, FromPlainValues)
{
    LimitHours exact = counted(1000, 12, 40);
    exact.exactHours = 3.46;
    const LimitHours counting{2000, std::nullopt, std::nullopt};
    LimitHours countingExact = counting;
    countingExact.exactHours = 0;
    const StatusCase cases[] = {
        {"a failure is said before loading", {"Archive gone", true, true, Level::Daily, {counting}}, "Archive gone"},
        {"loading before what is drawn", {"", true, true, Level::Hourly, {counting}}, "Loading..."},
        {"no logger shown: nothing", {"", false, false, Level::Daily, {}}, ""},
        {"daily, no limits", {"", false, true, Level::Daily, {}}, "Drawn: daily min / mean / max"},
        {"hourly", {"", false, true, Level::Hourly, {}}, "Drawn: hourly min / mean / max"},
        {"bands of readings", {"", false, true, Level::ReadingBands, {}}, "Drawn: min / mean / max of the readings"},
        {"readings, a limit still counted",
         {"", false, true, Level::Readings, {countingExact}},
         "Drawn: every reading\nHours with readings above 2000 ppm: counting... (above it 0.0 h)"},
        {"bands: the count alone, one line per limit",
         {"", false, true, Level::Hourly, {counted(1000.4, 0, 0), counting}},
         "Drawn: hourly min / mean / max\nHours with readings above 1000 ppm: 0 of 0 in view"
         "\nHours with readings above 2000 ppm: counting..."},
        {"readings: the count and the exact time above",
         {"", false, true, Level::Readings, {exact}},
         "Drawn: every reading\nHours with readings above 1000 ppm: 12 of 40 in view (above it 3.5 h)"},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(statusText(c.facts).toStdString(), c.expected) << c.what;
}

TEST(HistoryStatusText, LimitsAloneForThePictureHeader)
{
    EXPECT_EQ(limitsStatusText({}).toStdString(), "");
    EXPECT_EQ(limitsStatusText({counted(1400, 3, 24)}).toStdString(),
              "\nHours with readings above 1400 ppm: 3 of 24 in view");
}
