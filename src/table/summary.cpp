#include "table/summary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "records/clock.h"
#include "records/store.h"
#include "rt/panel.h"

const int arrFileCtrlID[2][2] = {{MAINPANEL_NAME_0, MAINPANEL_SUMMARY_0}, {MAINPANEL_NAME_1, MAINPANEL_SUMMARY_1}};

namespace {

constexpr int kTipColor = 0xFFFF00;
// Black on the yellow tip whatever the desktop's text colour (white on a
// dark palette would vanish on yellow).
constexpr int kTipTextColor = 0x000000;
const int kNameTip[2] = {MAINPANEL_NAMETIP_0, MAINPANEL_NAMETIP_1};

// The logger's clock cannot show a time before its epoch or after its last
// value; an end time computed outside that range is shown at the nearer end.
unsigned int clockValue(std::int64_t seconds)
{
    if (seconds < 0)
        return 0;
    if (seconds > UINT32_MAX)
        return UINT32_MAX;
    return static_cast<unsigned int>(seconds);
}

} // namespace

void setFile_description(signed char set)
{
    if (set < 0 || set > 1)
        return;
    const int name = arrFileCtrlID[set][0];
    const int box = arrFileCtrlID[set][1];
    rt::SetCtrlText(hMainPanel, name, fileName);
    rt::ResetTextBox(hMainPanel, box);

    char id[sizeof eId[0]] = {};
    std::snprintf(id, sizeof id, "%s", eId[set]); // a stray identifier is cut at the field's size
    char line[80];
    std::snprintf(line, sizeof line, "ID: %-18sRecords: %d\n", id, eLength[set]);
    std::string text = line;

    // Start and end describe the points held; before any point is held
    // (the logger's information after a connect) they describe what the
    // logger reports: its start, and its count of readings at its rate.
    const int held = std::min(loggedLength[set], kMaxPoints);
    char date[12], time[12];
    const unsigned int start = eLength[set] == 0 && held == 0 ? 0u : rtcPtr[set][0];
    cRtc2Rtc(start, date, time);
    std::snprintf(line, sizeof line, "StartTime: %s %s\n", date, time);
    text += line;

    // An interrupted recording thus shows the span it really covers.
    unsigned int end = 0;
    if (held > 0) {
        end = rtcPtr[set][held - 1];
    } else {
        const std::int64_t points = eLength[set] / 3;
        end = clockValue(static_cast<std::int64_t>(start) + (points - 1) * eSampleRate[set]);
    }
    cRtc2Rtc(end, date, time);
    std::snprintf(line, sizeof line, "EndTime:   %s %s\n", date, time);
    text += line;

    cRtc2Rtc(clockValue(eSampleRate[set]), date, time);
    std::snprintf(line, sizeof line, "SampleRate:           %s", time);
    text += line;
    rt::AppendCtrlText(hMainPanel, box, text);
}

void updateNameTips()
{
    int x = 0, y = 0;
    rt::GetRelativeMouseState(hMainPanel, &x, &y);
    const unsigned char holds[2] = {fileFirst, fileSecond};
    for (int set = 0; set < 2; ++set) {
        const int tip = kNameTip[set];
        if (!holds[set]) {
            rt::SetCtrlVisible(hMainPanel, tip, false);
            continue;
        }
        const rt::Rect r = rt::GetCtrlRect(hMainPanel, arrFileCtrlID[set][0]);
        if (r.left < x && x < r.left + r.width && r.top < y && y < r.top + r.height) {
            rt::SetCtrlTextBgColor(hMainPanel, tip, kTipColor);
            rt::SetCtrlTextColor(hMainPanel, tip, kTipTextColor);
            rt::SetCtrlText(hMainPanel, tip, rt::GetCtrlText(hMainPanel, arrFileCtrlID[set][0]));
            rt::FitCtrlToText(hMainPanel, tip);
            // The name fields sit at the right edge of the window: a long
            // path placed right of the pointer would be cut by the edge, so
            // the tip moves left as far as it must to show the whole name.
            int left = x + 10;
            const int room = rt::GetPanelWidth(hMainPanel) - rt::GetCtrlRect(hMainPanel, tip).width;
            if (left > room)
                left = room > 0 ? room : 0;
            rt::SetCtrlPos(hMainPanel, tip, left, y);
            rt::SetCtrlVisible(hMainPanel, tip, true);
        } else {
            rt::SetCtrlVisible(hMainPanel, tip, false);
            rt::SetCtrlText(hMainPanel, tip, "");
        }
    }
}
