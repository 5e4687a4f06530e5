// The program's frame on the real main panel: start-up state, the status
// line, Exit and the close box with the unsaved-download question, About,
// and what happens with a broken panel file.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include "app/shell.h"
#include "app_fixture.h"
#include "chart/chart_view.h"
#include "exchange/state_machine.h"
#include "frame/flags.h"
#include "frame/ids.h"
#include "link/serial_port.h"
#include "records/store.h"
#include "rt/panel.h"
#include "rt/system.h"

namespace {

class ShellTest : public AppTest {
protected:
    // Runs the event loop, performs `action` inside it and reports whether
    // the loop ended by itself (Exit) rather than by the safety time-out.
    bool actionEndsProgram(const std::function<void()>& action)
    {
        bool timedOut = false;
        // The safety timer ends with this function: one left pending would
        // write to a finished stack frame when a later test runs events.
        QObject scope;
        QTimer::singleShot(0, action);
        QTimer::singleShot(500, &scope, [&] {
            timedOut = true;
            rt::QuitUserInterface(0);
        });
        rt::RunUserInterface();
        QCoreApplication::processEvents(); // let the safety timer go if it did not fire
        return !timedOut;
    }
    void closeMainPanel()
    {
        QCloseEvent ev;
        QCoreApplication::sendEvent(rt::panelWidget(hMainPanel), &ev);
    }
};

TEST_F(ShellTest, StartUpLeavesTheDocumentedState)
{
    EXPECT_EQ(wState, kStateIdle);
    EXPECT_EQ(fileFirst, 0);
    EXPECT_EQ(fileSecond, 0);
    EXPECT_EQ(loggerConnected, 0);
    EXPECT_EQ(loggerDownloaded, 0);
    EXPECT_EQ(downloadCmd, 0);
    EXPECT_EQ(file1Saved, 1);
    EXPECT_EQ(portNo, 3); // from the shipped settings file
    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, traceLabelCtrl(set, ch)), arrPlotColor[set][ch]);
            EXPECT_EQ(rt::GetCtrlFrameColor(hMainPanel, traceSwatchCtrl(set, ch)), arrPlotColor[set][ch]);
        }
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    EXPECT_TRUE(rt::GetMenuChecked(bar, MENU_ZOOM_1));
    for (int item : {MENU_ZOOM_2, MENU_ZOOM_3, MENU_ZOOM_4})
        EXPECT_FALSE(rt::GetMenuChecked(bar, item));
}

TEST_F(ShellTest, EveryControlWithoutVisibleTextHasAnAccessibleName)
{
    // Buttons, check boxes and trace labels carry their own fixed text; every
    // other control (fields, boxes, graphs, table, list) needs a name.
    const struct {
        int panel, first, last;
    } ranges[] = {
        {hMainPanel, MAINPANEL_STATUS, MAINPANEL_CLEAR},
        {hProgressPanel, PROGRESS_MSG, PROGRESS_TIMELEFT},
        {hSetPanel, SETLOGGER_ID, SETLOGGER_EXIT},
    };
    for (const auto& r : ranges) {
        for (int id = r.first; id <= r.last; ++id) {
            QWidget* w = rt::ctrlWidget(r.panel, id);
            ASSERT_NE(w, nullptr) << id;
            const auto* button = qobject_cast<QAbstractButton*>(w);
            const bool fixedText =
                (button && !button->text().isEmpty()) || w->objectName().startsWith(QLatin1String("TRACE_"));
            if (!fixedText) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            }
        }
    }
}

TEST_F(ShellTest, StatusLineTakesTextAndColour)
{
    sendUserMessage("Download OK!", kColorBlue);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Download OK!");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorBlue);
    sendUserMessage("Download failed!", kColorRed);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Download failed!");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
}

TEST_F(ShellTest, ExitAfterAnUnsavedDownloadAsksAndNoKeepsTheData)
{
    loggerDownloaded = 1;
    fileFirst = 1;
    prompts.answers = {0};
    EXPECT_FALSE(actionEndsProgram([] { ExitProgram(hMainPanel, MENU_EXIT, nullptr, hMainPanel); }));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, rt::Prompt::Choice);
    EXPECT_EQ(prompts.seen[0].title, "Warning!");
    EXPECT_EQ(prompts.seen[0].text, "The Data will be cleared! Are you Sure?");
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "WARNING: Data is not store !");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
    EXPECT_EQ(loggerDownloaded, 1);
    EXPECT_EQ(fileFirst, 1);

    // The close box asks the same question; Yes ends the program.
    prompts.answers = {1};
    EXPECT_TRUE(actionEndsProgram([this] { closeMainPanel(); }));
    EXPECT_EQ(prompts.count(rt::Prompt::Choice), 2);
}

TEST_F(ShellTest, ExitWithoutUnsavedDataEndsWithoutAQuestion)
{
    // Nothing loaded, or set 0 saved / loaded from a file: loggerDownloaded is 0.
    fileFirst = 1;
    EXPECT_TRUE(actionEndsProgram([] { ExitProgram(hMainPanel, MENU_EXIT, nullptr, hMainPanel); }));
    EXPECT_TRUE(actionEndsProgram([this] { closeMainPanel(); }));
    EXPECT_TRUE(prompts.seen.empty());
    EXPECT_TRUE(rt::panelWidget(hMainPanel) != nullptr); // the close box only asks the program
}

TEST_F(ShellTest, AboutShowsTheVersion)
{
    AboutCallBack(hMainPanel, MENU_ABOUT, nullptr, hMainPanel);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, rt::Prompt::Message);
    EXPECT_EQ(prompts.seen[0].title, "About...");
    EXPECT_EQ(prompts.seen[0].text, "  Talverion Ver 2.00  \n");
}

// The program binary in a folder of its own, with the panel file given.
int runProgramWithPanelFile(const QByteArray& panelFile)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + QStringLiteral("/TALVERION");
    if (!QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION"), exe))
        return -1000;
    QFile::copy(QStringLiteral(TALVERION_SOURCE_DIR "/resources/local.ini"), dir.path() + QStringLiteral("/local.ini"));
    if (!panelFile.isNull()) {
        QFile f(dir.path() + QStringLiteral("/TALVERION.uir"));
        f.open(QIODevice::WriteOnly);
        f.write(panelFile);
    }
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }());
    p.start(exe, {});
    if (!p.waitForFinished(20000)) {
        p.kill();
        return -2000;
    }
    return p.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(p.exitCode()) : -3000;
}

TEST(PanelFile, BrokenPanelFileEndsTheProgramWithMinusOne)
{
    QFile good(QStringLiteral(TALVERION_SOURCE_DIR "/resources/TALVERION.uir"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray text = good.readAll();
    QByteArray noProgress = text;
    noProgress.replace("<panel resource=\"2\">", "<panel resource=\"9\">");
    QByteArray unknownHandler = text;
    unknownHandler.replace("cDownloadCallBack", "cNoSuchCallBack");
    QByteArray missingControl = text;
    missingControl.replace("name=\"DOWNLOAD\"", "name=\"DOWNLOAD2\"");

    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"missing file", QByteArray()},      {"not XML", QByteArray("this is not a panel file")},
        {"panel missing", noProgress},       {"unknown handler", unknownHandler},
        {"control missing", missingControl},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runProgramWithPanelFile(c.file), -1) << c.what;
}

// Qt sets the C library's locale from the user's environment; numbers on the
// wire, in files and on screen must keep a decimal point all the same.
TEST(StartUpLocale, NumbersKeepADecimalPointWhateverTheUserLocale)
{
    std::setlocale(LC_ALL, ""); // what the application object does on Linux
    int argc = 1;
    char name[] = "talverion";
    char* argv[] = {name, nullptr};
    rt::InitRunTime(argc, argv);
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f", 23.5);
    EXPECT_STREQ(text, " 23.5");
    EXPECT_DOUBLE_EQ(std::strtod("45.25", nullptr), 45.25);
}

} // namespace

namespace {

// Manual (F1): the desktop's viewer is started on the manual next to the
// program. Stand-ins for xdg-open, alone on PATH, record what they were asked
// to open and end as xdg-open does: 0 when a viewer took the file, 3 when it
// found no program for it. Where nothing can show the manual, or it is
// missing, a message says so and names the file's path.
TEST_F(ShellTest, ManualOpensWithTheDesktopViewerOrSaysWhereItIs)
{
    // The built manual, in the test's program folder.
    const std::string manual = testProgramDir() + "/TLV4150QR.pdf";
    QFile::remove(QString::fromStdString(manual));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TLV4150QR.pdf"), QString::fromStdString(manual)));
    const struct {
        const char* name;
        const char* script; // the stand-in xdg-open, or none on PATH at all
        bool manualThere;
        bool opened;
        const char* message; // start of the message's text, or none
    } cases[] = {
        {"a viewer shows it", "exit 0", true, true, nullptr},
        {"xdg-open finds no viewer", "exit 3", true, true, "No program to show PDF files was found"},
        {"no xdg-open at all", nullptr, true, false, "No program to show PDF files was found"},
        {"the manual is missing", "exit 0", false, false, "The manual is missing."},
    };
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.seen.clear();
        QTemporaryDir bin;
        const QString record = bin.path() + QStringLiteral("/opened");
        if (c.script) {
            QFile script(bin.path() + QStringLiteral("/xdg-open"));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(
                QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n%2\n").arg(record, QLatin1String(c.script)).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const std::string hidden = manual + ".away";
        if (!c.manualThere) {
            ASSERT_EQ(std::rename(manual.c_str(), hidden.c_str()), 0);
        }
        setenv("PATH", bin.path().toStdString().c_str(), 1);

        ManualCallBack(hMainPanel, MENU_MANUAL, nullptr, hMainPanel);
        for (int i = 0; i < 500 && rt::watchedLaunchesRunning() > 0; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        QCoreApplication::processEvents();
        setenv("PATH", oldPath.c_str(), 1);
        if (!c.manualThere) {
            ASSERT_EQ(std::rename(hidden.c_str(), manual.c_str()), 0);
        }

        EXPECT_EQ(rt::watchedLaunchesRunning(), 0);
        EXPECT_EQ(QFile::exists(record), c.opened);
        if (c.opened) {
            EXPECT_EQ(readFile(record.toStdString()), manual + "\n");
        }
        if (!c.message) {
            EXPECT_TRUE(prompts.seen.empty());
            continue;
        }
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].title, "Manual");
        EXPECT_EQ(prompts.seen[0].text.rfind(c.message, 0), 0u) << prompts.seen[0].text;
        EXPECT_NE(prompts.seen[0].text.find(manual), std::string::npos) << prompts.seen[0].text;
    }
}

} // namespace

namespace {

// The main window must stay usable on a 1024x700 screen (less a title bar).
TEST_F(ShellTest, MainPanelFitsASmallScreen)
{
    const QSize minimum = rt::panelWidget(hMainPanel)->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1024);
    EXPECT_LE(minimum.height(), 670);
}

} // namespace
