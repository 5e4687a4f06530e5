// The ventilation report of a record set from the program: --report FILE
// without a window, and Chart > Report... in it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/report_run.h"
#include "app_fixture.h"
#include "files/record_file.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "records/store.h"
#include "report/figures.h"
#include "report/json.h"
#include "report/report_window.h"

namespace {

std::string str(const QString& s) { return s.toStdString(); }
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kSample = TALVERION_SOURCE_DIR "/docs/sample_office.txt";

struct RunResult {
    int code = -1;
    std::string err;
};

// The program in a folder of its own with the panel file and a settings file
// whose [Report] sets the limits; the runs compared with the engine in this
// process on the same set.
class HeadlessReport : public AppTest {
protected:
    QTemporaryDir programDir;
    QTemporaryDir home;
    QTemporaryDir outDir;

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(programDir.isValid() && home.isValid() && outDir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION"), programDir.filePath("TALVERION")));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION.uir"), programDir.filePath("TALVERION.uir")));
        std::string text = shippedSettings();
        const std::string key = "Limits = 1000,1400,2000";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, key.size(), "Limits = 800,1200");
        QFile f(programDir.filePath("local.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string outPath(const char* name) const { return str(outDir.filePath(QString::fromUtf8(name))); }
    std::string outFolder() const
    {
        return str(QDir(outDir.path())
                       .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)
                       .join(' '));
    }
    RunResult run(const std::vector<std::string>& args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        QStringList list;
        for (const std::string& a : args)
            list << QString::fromStdString(a);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programDir.filePath("TALVERION"), list);
        RunResult r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.code = -2000;
        } else {
            r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3000;
        }
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    // The JSON the engine gives for the sample read into set 1 here.
    static std::string engineJson(const report::ReportSettings& settings)
    {
        std::memcpy(fileName, kSample, std::strlen(kSample) + 1);
        EXPECT_EQ(load_file(0), 0);
        const auto figures = report::computeReport(reportInputOfSet(0), settings);
        EXPECT_TRUE(figures) << figures.error;
        return figures ? report::reportJson(*figures.value) : std::string();
    }
};

TEST_F(HeadlessReport, WritesTheEnginesJsonAndAPdfWithTheSettingsFileAndTheCommandLine)
{
    const RunResult r = run({"--report", kSample, "--json", outPath("week.json"), "--pdf", outPath("week.pdf"),
                             "--occupied", "mon-fri 07:00-17:00"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(outFolder(), "week.json week.pdf");

    const std::string json = readFile(outPath("week.json"));
    for (const char* key :
         {"\"logger\"", "\"from\"", "\"to\"", "\"interval_s\"", "\"limits\"", "\"longest\"", "\"days\"", "\"p95\"",
          "\"en16798\"", "\"met_95\"", "\"uba\"", "\"below_1000\"", "\"comfort\"", "\"excluded\"", "\"gap_hours\""})
        EXPECT_TRUE(contains(json, key)) << key;
    // The limits of the settings file, the hours of the command line: the
    // engine's own figures, byte for byte.
    report::ReportSettings settings;
    settings.limitsPpm = {800, 1200};
    settings.occupied = *report::OccupiedHours::parse("Mon-Fri 07:00-17:00").value;
    EXPECT_EQ(json, engineJson(settings));

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(outPath("week.pdf"))});
    ASSERT_TRUE(info.waitForFinished(60000));
    const std::string text = info.readAllStandardOutput().toStdString();
    EXPECT_EQ(info.exitCode(), 0) << text;
    const size_t at = text.find("Pages:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GE(std::stoi(text.substr(at + 6)), 1);

    // The command line's limits and every hour replace the file's.
    ASSERT_EQ(run({"--report", kSample, "--json", outPath("all.json"), "--limits", "1500,900", "--all-hours"}).code,
              kExitOk);
    settings.limitsPpm = {900, 1500};
    settings.occupied = report::OccupiedHours::allHours();
    EXPECT_EQ(readFile(outPath("all.json")), engineJson(settings));
}

TEST_F(HeadlessReport, WrongRequestsAndFailuresExitWithTheirStatus)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--report", kSample}, kExitUsage, "--report needs --pdf OUT or --json OUT"},
        {{"--report", kSample, "--json", "x.json", "--limits", "1000,lots"}, kExitUsage, "--limits 1000,lots: "},
        {{"--report", kSample, "--json", "x.json", "--occupied", "Sat 9:00-12:00"},
         kExitUsage,
         "\"9:00\" is not a time HH:MM"},
        {{"--report", kSample, "--json", "x.json", "--occupied", "all", "--all-hours"}, kExitUsage, "only one of them"},
        {{"--report", kSample, "--json", "x.json", "--csv", "x.csv"}, kExitUsage, "do not apply"},
        {{"--convert", kSample, "--csv", "x.csv", "--pdf", "x.pdf"}, kExitUsage, "go with --report"},
        {{"--report", "/nonexistent/set.txt", "--json", "x.json"}, kExitInputUnreadable, "set.txt"},
        {{"--report", kSample, "--json", "/nonexistent/folder/x.json"}, kExitNotWritten, "Report not written: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        if (c.code == kExitUsage) {
            EXPECT_TRUE(contains(r.err, "--report IN.txt")) << r.err; // with the usage
        }
    }
    EXPECT_EQ(outFolder(), "");
}

// Chart > Report...: the report window of the loaded set, its Save buttons
// through the program's own file box.
class ReportMenuTest : public AppTest {
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "reportWindow")
                delete w;
        AppTest::TearDown();
    }
    static report::ReportWindow* reportWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "reportWindow" && w->isVisible())
                return dynamic_cast<report::ReportWindow*>(w);
        return nullptr;
    }
};

TEST_F(ReportMenuTest, TheMenuOpensTheReportOfTheLoadedSet)
{
    ReportCallBack(0, MENU_REPORT, nullptr, hMainPanel);
    ASSERT_EQ(prompts.texts().size(), 1U);
    EXPECT_TRUE(contains(prompts.texts()[0], "No record set holds readings")) << prompts.texts()[0];
    EXPECT_EQ(reportWindow(), nullptr);

    prompts.seen.clear();
    prompts.answers = {1};
    prompts.paths = {kSample};
    LoadFileCallBack(hMainPanel, MENU_LOAD_1, nullptr, hMainPanel);
    ASSERT_EQ(loggedLength[0], 480);
    prompts.seen.clear();
    ReportCallBack(0, MENU_REPORT, nullptr, hMainPanel);
    report::ReportWindow* window = reportWindow();
    ASSERT_NE(window, nullptr) << (prompts.texts().empty() ? "" : prompts.texts()[0]);
    EXPECT_EQ(window->report().loggerId, std::string(eId[0]));
    EXPECT_TRUE(window->browser()->toPlainText().contains("EN 16798-1"));

    // Save JSON... asks through the program's file box and writes the
    // engine's JSON of the set.
    QTemporaryDir dir;
    const std::string path = str(dir.filePath("report.json"));
    prompts.paths = {path};
    window->findChild<QPushButton*>("saveJson")->click();
    ASSERT_EQ(prompts.count(rt::Prompt::FileSave), 1);
    const auto figures = report::computeReport(reportInputOfSet(0), report::programSettings());
    ASSERT_TRUE(figures);
    EXPECT_EQ(readFile(path), report::reportJson(*figures.value));
}

} // namespace
