// The logger settings panel on the real widgets: the interval fields kept in
// step and the ID that may travel as one argument of the J command.
#include <QLineEdit>

#include "exchange/result.h"
#include "link/logger_settings.h"
#include "test_serial_support.h"

namespace {

class LoggerSettingsTest : public LinkTest {
protected:
    void open() { LoggerSetting(rt::GetPanelMenuBar(hMainPanel), MENU_LOGGER_SETTINGS, nullptr, hMainPanel); }
    std::vector<int> hms() const
    {
        return {rt::GetCtrlInt(hSetPanel, SETLOGGER_HOURS), rt::GetCtrlInt(hSetPanel, SETLOGGER_MINUTES),
                rt::GetCtrlInt(hSetPanel, SETLOGGER_SECONDS)};
    }
};

TEST_F(LoggerSettingsTest, IntervalFieldsFollowEachOther)
{
    lpSampleRate = 2;
    open();
    EXPECT_EQ(wState, kStateSettingsOpen);
    EXPECT_EQ(rt::topPopup(), hSetPanel);
    EXPECT_EQ(rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL), 2);
    EXPECT_EQ(hms(), (std::vector<int>{0, 0, 2}));

    struct Case {
        int interval;
        std::vector<int> parts;
    } cases[] = {{3725, {1, 2, 5}}, {90000, {25, 0, 0}}, {59, {0, 0, 59}}, {999999, {277, 46, 39}}};
    for (const Case& c : cases) {
        rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, c.interval);
        SampleRatecRtcCallBack(hSetPanel, SETLOGGER_INTERVAL, rt::EVENT_VAL_CHANGED, nullptr, 0, 0);
        EXPECT_EQ(hms(), c.parts) << c.interval;
    }
    // What the user types into the three fields, what the interval becomes,
    // and what the fields then read: always the same length of time.
    struct Typed {
        std::vector<int> typed;
        int interval;
        std::vector<int> shown;
    } typed[] = {
        {{1, 30, 0}, 5400, {1, 30, 0}}, {{0, 90, 0}, 5400, {0, 90, 0}},          {{0, 0, 300}, 300, {0, 0, 300}},
        {{0, 0, 0}, 1, {0, 0, 1}},      {{277, 9999, 0}, 999999, {277, 46, 39}},
    };
    for (const Typed& c : typed) {
        rt::SetCtrlInt(hSetPanel, SETLOGGER_HOURS, c.typed[0]);
        rt::SetCtrlInt(hSetPanel, SETLOGGER_MINUTES, c.typed[1]);
        rt::SetCtrlInt(hSetPanel, SETLOGGER_SECONDS, c.typed[2]);
        SampleRateHMSCallBack(hSetPanel, SETLOGGER_MINUTES, rt::EVENT_VAL_CHANGED, nullptr, 0, 0);
        EXPECT_EQ(rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL), c.interval) << c.typed[1];
        EXPECT_EQ(hms(), c.shown) << c.interval;
    }
    rt::SetCtrlInt(hSetPanel, SETLOGGER_HOURS, 1);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_MINUTES, 30);
    rt::SetCtrlInt(hSetPanel, SETLOGGER_SECONDS, 0);
    SampleRateHMSCallBack(hSetPanel, SETLOGGER_MINUTES, rt::EVENT_VAL_CHANGED, nullptr, 0, 0);

    // A commit alone changes nothing.
    SampleRateHMSCallBack(hSetPanel, SETLOGGER_MINUTES, rt::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL), 5400);

    pSetLoggerCallBack(hSetPanel, rt::EVENT_CLOSE, nullptr, 0, 0);
    EXPECT_EQ(wState, kStateIdle);
    EXPECT_EQ(rt::topPopup(), 0);
}

TEST_F(LoggerSettingsTest, SetRateSendsTheIntervalField)
{
    open();
    rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, 300);
    setSampleRateCallBack(hSetPanel, SETLOGGER_SETRATE, rt::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(lpSampleRate, 300);
    EXPECT_EQ(wState, kStateSetting);
    EXPECT_EQ(sendCmdChar, 'S');
    EXPECT_EQ(genTimer, 20u);
    EXPECT_EQ(rt::GetCtrlText(hProgressPanel, PROGRESS_MSG), "Setting...");
}

// A blank would add an argument to the J command and a carriage return would
// start a second command, so neither gets into the logger's ID; what the user
// typed stays as typed, and a refused ID says why.
TEST_F(LoggerSettingsTest, AnIdBreakingTheRuleIsRefusedWithTheRuleAndKeptAsTyped)
{
    open();
    auto* edit = qobject_cast<QLineEdit*>(rt::ctrlWidget(hSetPanel, SETLOGGER_ID));
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* typed;
        const char* field; // what the field holds after typing
    } typing[] = {{"CO2-ROOM7", "CO2-ROOM7"}, {"AB CD", "AB CD"}, {"ABCDEFGHIJKLM", "ABCDEFGHIJK"}};
    for (const Case& c : typing) {
        edit->clear();
        for (const char* k = c.typed; *k; ++k) // typed key by key
            edit->insert(QString(QLatin1Char(*k)));
        EXPECT_EQ(edit->text().toStdString(), c.field) << c.typed;
    }

    struct Sent {
        const char* text;
        bool accepted;
    } sent[] = {{"TV-317", true}, {"AB CD", false}, {"", false},   {"ID\rS 1", false},
                {"\tX", false},   {"Ä1", false},    {"~!{}", true}};
    for (const Sent& c : sent) {
        SCOPED_TRACE(c.text);
        std::strcpy(lpSetId, "TV-316");
        wState = kStateSettingsOpen;
        prompts.seen.clear();
        edit->setText(QString::fromUtf8(c.text));
        setIDCallBack(hSetPanel, SETLOGGER_SETID, rt::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(wState, c.accepted ? kStateSetting : kStateSettingsOpen);
        EXPECT_STREQ(lpSetId, c.accepted ? c.text : "TV-316");
        EXPECT_EQ(edit->text().toUtf8().toStdString(), c.text);
        if (c.accepted) {
            EXPECT_TRUE(prompts.seen.empty());
        } else {
            EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
            ASSERT_EQ(prompts.texts(), std::vector<std::string>{kLoggerIdRule});
        }
        rt::RemovePopup(0);
    }

    // The whole text is read: a NUL at the start or inside is refused like a
    // blank, never taken for the end of the ID.
    for (const std::string& text : {std::string("\0", 1), std::string("\0AB", 3), std::string("AB\0xy", 5)}) {
        SCOPED_TRACE(text.size());
        std::strcpy(lpSetId, "TV-316");
        wState = kStateSettingsOpen;
        prompts.seen.clear();
        edit->setText(QString::fromStdString(text));
        ASSERT_EQ(rt::GetCtrlText(hSetPanel, SETLOGGER_ID), text);
        setIDCallBack(hSetPanel, SETLOGGER_SETID, rt::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(wState, kStateSettingsOpen);
        EXPECT_STREQ(lpSetId, "TV-316");
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{kLoggerIdRule});
    }
}

// With a logger connected the panel starts from the interval the logger
// reported, which is what Set rate changes; the settings file's interval
// only when no logger answered.
TEST_F(LoggerSettingsTest, ThePanelShowsTheConnectedLoggersInterval)
{
    lpSampleRate = 2;
    eSampleRateDatalogger = 60;
    struct Case {
        unsigned char connected;
        int shown;
    } cases[] = {{1, 60}, {0, 2}};
    for (const Case& c : cases) {
        loggerConnected = c.connected;
        open();
        EXPECT_EQ(rt::GetCtrlInt(hSetPanel, SETLOGGER_INTERVAL), c.shown) << int(c.connected);
        EXPECT_EQ(hms(), (std::vector<int>{0, c.shown / 60, c.shown % 60}));
        cLogExitCallBack(hSetPanel, SETLOGGER_EXIT, rt::EVENT_COMMIT, nullptr, 0, 0);
    }
}

// A new interval or clock re-times the readings the logger holds, so before
// either goes to a logger whose readings were not downloaded since it was
// connected, the user is asked (with the count) whether to download first.
TEST_F(LoggerSettingsTest, SetRateAndSyncTimeAskToDownloadReadingsNotYetDownloaded)
{
    struct Case {
        const char* name;
        int (*button)(int, int, int, void*, int, int);
        int control;
        ExchangeEnd last; // how the last exchange ended
        int answer;       // to the question, if asked
        bool asked;
        int state; // afterwards
        char command;
    } cases[] = {
        {"Set rate, No", setSampleRateCallBack, SETLOGGER_SETRATE, ExchangeEnd::Connected, 0, true, kStateSetting, 'S'},
        {"Sync time, No", synPCTimeCallBack, SETLOGGER_SYNCTIME, ExchangeEnd::Connected, 0, true, kStateSetting, 'C'},
        {"Set rate, Yes", setSampleRateCallBack, SETLOGGER_SETRATE, ExchangeEnd::Connected, 1, true, kStateConnect,
         'I'},
        {"Sync time after a partial download, Yes", synPCTimeCallBack, SETLOGGER_SYNCTIME, ExchangeEnd::LineClosed, 1,
         true, kStateConnect, 'I'},
        {"Set rate after a complete download", setSampleRateCallBack, SETLOGGER_SETRATE, ExchangeEnd::Complete, 1,
         false, kStateSetting, 'S'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetExchange();
        loggerConnected = 1;
        eLengthDatalogger = 5333 * 3;
        eSampleRateDatalogger = 60;
        lastExchange.end = c.last;
        open();
        rt::SetCtrlInt(hSetPanel, SETLOGGER_INTERVAL, 300);
        prompts.seen.clear();
        prompts.answers = {c.answer};
        c.button(hSetPanel, c.control, rt::EVENT_COMMIT, nullptr, 0, 0);
        ASSERT_EQ(prompts.seen.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_NE(prompts.seen[0].text.find("The logger holds 5333 readings that have not been downloaded"),
                      std::string::npos)
                << prompts.seen[0].text;
        }
        EXPECT_EQ(wState, c.state);
        EXPECT_EQ(sendCmdChar, c.command);
        if (c.state == kStateConnect) {
            EXPECT_EQ(downloadCmd, 1); // the download, not the setting
            EXPECT_EQ(lpSampleRate, 2);
            EXPECT_EQ(rt::topPopup(), hProgressPanel);
        }
        while (rt::topPopup() != 0)
            rt::RemovePopup(0);
    }
}

} // namespace
