// The name field and four-line summary of each record set, and the name tips.
#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include "test_files_fixture.h"

namespace {

using Summary = RecordSetTest;

std::string summaryText(int set) { return rt::GetCtrlText(hMainPanel, arrFileCtrlID[set][1]); }

TEST_F(Summary, FourLinesOfASet)
{
    struct Case {
        const char* id;
        int points, count, rate;
        const char* start;
        const char* expect;
    } cases[] = {
        // 300 points at 60 s from 10:00:00 end at 14:59:00 the same day.
        {"TLV001", 300, 900, 60, "10:00:00",
         "ID: TLV001            Records: 900\n"
         "StartTime: 2024-01-31 10:00:00\n"
         "EndTime:   2024-01-31 14:59:00\n"
         "SampleRate:           00:01:00"},
        // An empty identifier is 18 blanks; a count of 0 starts at the clock's
        // first second and, with no points, the end cannot lie before it.
        {"", 0, 0, 90, "10:00:00",
         "ID:                   Records: 0\n"
         "StartTime: 2000-01-01 00:00:00\n"
         "EndTime:   2000-01-01 00:00:00\n"
         "SampleRate:           00:01:30"},
        // One point held of a count of 2: start and end are that point.
        {"ABCDEFGHIJK", 1, 2, 2, "10:00:00",
         "ID: ABCDEFGHIJK       Records: 2\n"
         "StartTime: 2024-01-31 10:00:00\n"
         "EndTime:   2024-01-31 10:00:00\n"
         "SampleRate:           00:00:02"},
        // An interrupted recording: the end is the last point held, not what
        // the count would reach (2024-02-01 07:00:00).
        {"X", 2, 30, 3600, "22:00:00",
         "ID: X                 Records: 30\n"
         "StartTime: 2024-01-31 22:00:00\n"
         "EndTime:   2024-01-31 23:00:00\n"
         "SampleRate:           01:00:00"},
        // Points held under a header without a count: their own span.
        {"Y", 3, 0, 60, "08:00:00",
         "ID: Y                 Records: 0\n"
         "StartTime: 2024-01-31 08:00:00\n"
         "EndTime:   2024-01-31 08:02:00\n"
         "SampleRate:           00:01:00"},
        // Nothing held yet (the logger's information after a connect): the
        // span the logger reports, from its count and rate.
        {"TLV002", 0, 30, 3600, "22:00:00",
         "ID: TLV002            Records: 30\n"
         "StartTime: 2024-01-31 22:00:00\n"
         "EndTime:   2024-02-01 07:00:00\n"
         "SampleRate:           01:00:00"},
    };
    for (const Case& c : cases) {
        fillSet(1, std::vector<Point>(c.points, {20, 500, 40}), clockOf("2024-01-31", c.start), c.rate, c.id);
        eLength[1] = c.count;
        rtcPtr[1][0] = clockOf("2024-01-31", c.start); // a connect stores the logger's start there
        std::snprintf(fileName, sizeof fileName, "/home/user/Documents/%s.txt", c.id);
        setFile_description(1);
        EXPECT_EQ(summaryText(1), c.expect);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_1), fileName);
    }
    // Column 23 holds "Records: ", the times of day and the rate.
    const std::string first = summaryText(1).substr(0, summaryText(1).find('\n'));
    EXPECT_EQ(first.find("Records: "), 22u);
}

TEST_F(Summary, NameFieldOfOneSetOnly)
{
    std::snprintf(fileName, sizeof fileName, "%s", "/old/second.txt");
    setFile_description(1);
    std::snprintf(fileName, sizeof fileName, "%s", "*.txt");
    setFile_description(0);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_0), "*.txt");
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAME_1), "/old/second.txt");
}

TEST_F(Summary, NameTipFollowsThePointerOverAFieldOfASetWithData)
{
    QWidget* panel = rt::panelWidget(hMainPanel);
    panel->resize(1280, 800);
    panel->show();
    const std::string longName = "/home/user/Documents/measurements/office/20240131-142530.txt";
    rt::SetCtrlText(hMainPanel, MAINPANEL_NAME_0, longName);
    rt::SetCtrlText(hMainPanel, MAINPANEL_NAME_1, "/b.txt");
    const rt::Rect r = rt::GetCtrlRect(hMainPanel, MAINPANEL_NAME_0);
    ASSERT_GT(r.width, 10);
    ASSERT_GT(r.height, 4);
    const int midY = r.top + r.height / 2;

    struct Case {
        int x, y;
        bool first, second;
        bool tip0;
    } cases[] = {
        {r.left + 5, midY, true, false, true},
        {r.left, midY, true, true, false}, // on the edge: outside
        {r.left + r.width, midY, true, true, false},
        {r.left + 5, r.top, true, true, false},
        {r.left + 5, midY, false, true, false}, // set 0 holds no data
        {r.left + r.width - 1, r.top + 1, true, false, true},
    };
    for (const Case& c : cases) {
        fileFirst = c.first;
        fileSecond = c.second;
        QCursor::setPos(panel->mapToGlobal(QPoint(c.x, c.y)));
        int mx = 0, my = 0;
        rt::GetRelativeMouseState(hMainPanel, &mx, &my);
        ASSERT_EQ(mx, c.x) << "the platform does not move the pointer";
        updateNameTips();
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
        EXPECT_EQ(rt::GetCtrlVisible(hMainPanel, MAINPANEL_NAMETIP_0), c.tip0);
        EXPECT_FALSE(rt::GetCtrlVisible(hMainPanel, MAINPANEL_NAMETIP_1));
        if (c.tip0) {
            EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAMETIP_0), longName);
            const rt::Rect tip = rt::GetCtrlRect(hMainPanel, MAINPANEL_NAMETIP_0);
            EXPECT_EQ(tip.top, c.y);
            // Right of the pointer, or moved left just enough to show it all.
            EXPECT_TRUE(tip.left == c.x + 10 || tip.left + tip.width == panel->width()) << tip.left;
            EXPECT_LE(tip.left + tip.width, panel->width());
        } else if (c.first) {
            EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_NAMETIP_0), "");
        }
    }
    panel->hide();
}

} // namespace
