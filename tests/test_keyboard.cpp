// The program from the keyboard and for screen readers, on the real panels
// with real key presses: Tab through the main panel and out of the table,
// Ctrl+Q, the Alt keys of Info and Download, the keys of the Logger menu,
// Escape on the logger settings and on the progress popup,
// and the texts that the status line, the port status and the progress
// popup give to screen readers.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exchange/operations.h"
#include "exchange/result.h"
#include "frame/frame.h"
#include "link/logger_settings.h"
#include "rt/table.h"
#include "test_serial_support.h"

namespace {

// What a screen reader reads of a widget.
std::string accessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(which).toStdString() : std::string();
}

class KeyboardTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        rt::DisplayPanel(hMainPanel);
        activate(hMainPanel);
    }
    void TearDown() override
    {
        LinkTest::TearDown();
        rt::panelWidget(hMainPanel)->hide();
    }
    static void activate(int panel)
    {
        QWidget* w = rt::panelWidget(panel);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static QWidget* ctrl(int id) { return rt::ctrlWidget(hMainPanel, id); }
    // Runs the event loop, presses the keys inside it, and reports whether
    // the loop ended by itself rather than by the safety time-out.
    static bool keysEndProgram(const std::function<void()>& press)
    {
        bool timedOut = false;
        QTimer::singleShot(0, press);
        QTimer::singleShot(2000, [&] {
            timedOut = true;
            rt::QuitUserInterface(0);
        });
        rt::RunUserInterface();
        QCoreApplication::processEvents();
        return !timedOut;
    }
};

TEST_F(KeyboardTest, TabVisitsEveryControlAndLeavesTheTable)
{
    // Rows in the table, so that it has cells to move between.
    rt::InsertTableRows(hMainPanel, MAINPANEL_TABLE, 3);

    // Every control of the main panel that the keyboard can reach.
    std::set<QWidget*> reachable;
    for (int id = MAINPANEL_STATUS; id <= MAINPANEL_TIMER; ++id) {
        QWidget* w = ctrl(id);
        if (w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            reachable.insert(w);
    }
    for (int id : {MAINPANEL_INFO, MAINPANEL_DOWNLOAD, MAINPANEL_TABLE, MAINPANEL_SELECTOR, MAINPANEL_CLEAR})
        ASSERT_TRUE(reachable.count(ctrl(id))) << id;

    // The status line is read, not worked in: Tab passes it by.
    EXPECT_FALSE(reachable.count(ctrl(MAINPANEL_STATUS)));

    // Tab from the first button goes round the whole panel and back.
    QWidget* first = ctrl(MAINPANEL_INFO);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    std::vector<QWidget*> cycle{first};
    for (int n = 0; n < 100; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
        cycle.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "Tab never came back to the first control";
    for (QWidget* w : reachable)
        EXPECT_NE(std::find(cycle.begin(), cycle.end(), w), cycle.end()) << w->objectName().toStdString();

    // From the table: Tab, Shift+Tab and their Ctrl forms go to the
    // neighbours in that round; the arrow keys move between the cells.
    auto* table = static_cast<QTableView*>(ctrl(MAINPANEL_TABLE));
    const auto at = std::find(cycle.begin(), cycle.end(), table);
    ASSERT_NE(at, cycle.end());
    QWidget* next = at + 1 == cycle.end() ? cycle.front() : *(at + 1);
    QWidget* previous = at == cycle.begin() ? cycle.back() : *(at - 1);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* lands;
    } moves[] = {
        {Qt::Key_Tab, Qt::NoModifier, next},
        {Qt::Key_Backtab, Qt::ShiftModifier, previous},
        {Qt::Key_Tab, Qt::ControlModifier, next},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, previous},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(QKeySequence(m.key | m.modifiers).toString().toStdString());
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClick(table, m.key, m.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), m.lands);
    }
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentIndex(), table->model()->index(1, 1));
}

TEST_F(KeyboardTest, CtrlQExitsThroughTheUnsavedDownloadQuestion)
{
    // After an unsaved download Ctrl+Q asks as Exit does; No keeps the program.
    loggerDownloaded = 1;
    prompts.answers = {0};
    EXPECT_FALSE(keysEndProgram([] { QTest::keyClick(rt::panelWidget(hMainPanel), Qt::Key_Q, Qt::ControlModifier); }));
    ASSERT_EQ(prompts.count(rt::Prompt::Choice), 1);
    EXPECT_EQ(prompts.seen[0].text, "The Data will be cleared! Are you Sure?");
    EXPECT_EQ(loggerDownloaded, 1);

    // Yes ends it.
    prompts.answers = {1};
    EXPECT_TRUE(keysEndProgram([] { QTest::keyClick(rt::panelWidget(hMainPanel), Qt::Key_Q, Qt::ControlModifier); }));
    EXPECT_EQ(prompts.count(rt::Prompt::Choice), 2);
}

TEST_F(KeyboardTest, AltKeysPressInfoAndDownloadWhoseLabelsStayTheirOwn)
{
    const struct {
        int button;
        Qt::Key key;
        const char* label;
        unsigned char download;
    } cases[] = {{MAINPANEL_INFO, Qt::Key_I, "Info", 0}, {MAINPANEL_DOWNLOAD, Qt::Key_D, "Download", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, c.button), c.label);
        EXPECT_EQ(accessibleText(ctrl(c.button), QAccessible::Name), c.label);

        resetExchange();
        downloadCmd = 1 - c.download;
        activate(hMainPanel);
        QTest::keyClick(rt::panelWidget(hMainPanel), c.key, Qt::AltModifier);
        // The button shows itself pressed for a moment, then clicks.
        EXPECT_TRUE(waitUntil([] { return wState == kStateConnect; }, 2000));
        EXPECT_EQ(downloadCmd, c.download);
        EXPECT_EQ(rt::topPopup(), hProgressPanel);
        rt::RemovePopup(1);
    }
}

// Auto connect, Info and Download from the Logger menu and from their keys,
// which no other item of the window also claims.
TEST_F(KeyboardTest, LoggerMenuKeysStartTheirExchanges)
{
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    QAction* logger = nullptr;
    for (QAction* a : rt::panelWidget(hMainPanel)->findChild<QMenuBar*>()->actions())
        if (a->menu() && a->menu()->objectName() == QStringLiteral("menuLogger"))
            logger = a;
    ASSERT_NE(logger, nullptr);
    const QList<QAction*> items = logger->menu()->actions();

    const struct {
        int item;
        QKeySequence key;
        unsigned char download, scan;
    } cases[] = {{MENU_AUTOCONNECT, QKeySequence(Qt::CTRL | Qt::Key_K), 0, 1},
                 {MENU_INFO, QKeySequence(Qt::CTRL | Qt::Key_I), 0, 0},
                 {MENU_DOWNLOAD, QKeySequence(Qt::CTRL | Qt::Key_D), 1, 0}};
    for (const auto& c : cases) {
        QAction* action = rt::menuAction(bar, c.item);
        SCOPED_TRACE(rt::GetMenuItemText(bar, c.item));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(items.contains(action));
        EXPECT_EQ(action->shortcut(), c.key);

        resetExchange();
        downloadCmd = 1 - c.download;
        scanCOMPort = 1 - c.scan;
        activate(hMainPanel);
        QTest::keySequence(rt::panelWidget(hMainPanel), c.key);
        EXPECT_EQ(wState, kStateConnect);
        EXPECT_EQ(downloadCmd, c.download);
        EXPECT_EQ(scanCOMPort, c.scan);
        EXPECT_EQ(rt::topPopup(), hProgressPanel);
        rt::RemovePopup(1);
    }
    // Auto connect stays in the File menu too, as the same item.
    EXPECT_EQ(rt::menuAction(bar, MENU_AUTOCONNECT)->associatedObjects().size(), 2);

    // One key, one item: Qt does nothing at all for a key that two items
    // claim. The Alt keys of the buttons count as well.
    std::map<QKeySequence, QString> owners;
    QWidget* window = rt::panelWidget(hMainPanel);
    for (QAction* a : window->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) {
            EXPECT_TRUE(owners.emplace(a->shortcut(), a->objectName()).second)
                << a->shortcut().toString().toStdString() << ": " << a->objectName().toStdString() << " and "
                << owners[a->shortcut()].toStdString();
        }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (!b->shortcut().isEmpty()) {
            EXPECT_TRUE(owners.emplace(b->shortcut(), b->objectName()).second) << b->objectName().toStdString();
        }
}

// Escape on the progress popup is its Quit: a connect stops as Quit stops it.
TEST_F(KeyboardTest, EscapeOnTheProgressPopupQuits)
{
    resetExchange();
    dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(rt::topPopup(), hProgressPanel);
    activate(hProgressPanel);
    ASSERT_FALSE(quitNoted());
    QTest::keyClick(rt::panelWidget(hProgressPanel), Qt::Key_Escape);
    // The button shows itself pressed for a moment, then clicks.
    EXPECT_TRUE(waitUntil([] { return quitNoted(); }, 2000));
    EXPECT_EQ(genTimer, 100);
    EXPECT_EQ(ackCmdChar, 0);
    rt::RemovePopup(1);
}

TEST_F(KeyboardTest, EscapeLeavesTheLoggerSettingsButNotARunningSetting)
{
    LoggerSetting(rt::GetPanelMenuBar(hMainPanel), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
    activate(hSetPanel);
    QTest::keyClick(rt::ctrlWidget(hSetPanel, SETLOGGER_INTERVAL), Qt::Key_Escape);
    EXPECT_EQ(wState, kStateIdle);
    EXPECT_EQ(rt::topPopup(), 0);
    EXPECT_FALSE(rt::panelWidget(hSetPanel)->isVisible());

    // While a setting runs, the progress popup is on top: Escape there is
    // its Quit, which stops the setting and leaves the settings panel open
    // under it.
    LoggerSetting(rt::GetPanelMenuBar(hMainPanel), MENU_LOGGER_SETTINGS, nullptr, hMainPanel);
    setIDCallBack(hSetPanel, SETLOGGER_SETID, rt::EVENT_COMMIT, nullptr, 0, 0);
    activate(hProgressPanel);
    QTest::keyClick(rt::ctrlWidget(hProgressPanel, PROGRESS_QUIT), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return genTimer == 100; }, 2000));
    EXPECT_EQ(rt::topPopup(), hProgressPanel);
    EXPECT_TRUE(rt::panelWidget(hSetPanel)->isVisible());
}

// What screen readers are told of the messages. (Qt announces a new
// description itself; under the offscreen platform no screen reader is
// active, so the announcements cannot be watched here.)
TEST_F(KeyboardTest, ScreenReadersGetTheMessagesAsTheyChange)
{
    QWidget* status = ctrl(MAINPANEL_STATUS);
    sendUserMessage("Download OK!", kColorBlue);
    EXPECT_EQ(accessibleText(status, QAccessible::Name), "Status");
    EXPECT_EQ(accessibleText(status, QAccessible::Value), "Download OK!");
    EXPECT_EQ(accessibleText(status, QAccessible::Description), "Download OK!");

    // The port status as the timer writes it.
    QWidget* port = ctrl(MAINPANEL_PORTSTATUS);
    portNo = 3;
    COMPortOpened = 0;
    tick(5);
    EXPECT_EQ(accessibleText(port, QAccessible::Description), "Invalid port number!");
    COMPortOpened = 1;
    tick(5);
    EXPECT_EQ(accessibleText(port, QAccessible::Name), "Port status");
    EXPECT_EQ(accessibleText(port, QAccessible::Description), "COM3 opened.");

    // The progress message of a connect, then of a download, without its
    // line break; the bar tells its value.
    QWidget* progress = rt::ctrlWidget(hProgressPanel, PROGRESS_MSG);
    dataloggerInfoCallBack(hMainPanel, MAINPANEL_INFO, rt::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(accessibleText(progress, QAccessible::Name), "Progress");
    EXPECT_EQ(accessibleText(progress, QAccessible::Description), "Connecting ....");
    showDownloadProgress("Points: 12\n", 12, 100, 9);
    EXPECT_EQ(accessibleText(progress, QAccessible::Description), "Points: 12");
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(rt::ctrlWidget(hProgressPanel, PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name).toStdString(), "Points received");
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 12);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(accessibleText(rt::ctrlWidget(hProgressPanel, PROGRESS_TIMELEFT), QAccessible::Description),
              "Time left: 9 s");
}

} // namespace
