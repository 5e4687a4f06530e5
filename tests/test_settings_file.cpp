// The settings file: what start-up reads, which boxes it shows, and what exit
// writes back (only a changed port or rate, with CR LF, keeping the rest).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "app/settings_file.h"
#include "app/shell.h"
#include "app_fixture.h"
#include "chart/chart_export.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "records/clock.h"
#include "report/hookup.h"

namespace {

std::string iniPath() { return testProgramDir() + "/local.ini"; }

std::string crlf(std::string s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class SettingsFileTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        portNo = 0;
        keptPortNo = 0;
        lpSampleRate = 2;
        dateFormat = 0;
        sLocal = {};
    }
    void TearDown() override
    {
        writeSettingsFile(shippedSettings());
        dateFormat = 0;
        exportChartHeader = false;
        AppTest::TearDown();
    }
    // Reads `content` as the settings file at start-up; returns the box texts.
    std::vector<std::string> readAtStartUp(const std::string& content)
    {
        writeSettingsFile(content);
        prompts.seen.clear();
        load_iniFile(0);
        return prompts.texts();
    }
};

const char* const kGood = "[General]\nFile Retrieve Path = C:\\data\nFile Save Path = C:\\save\n"
                          "Date Format = Y-M-D\nDefault Unit = C\n\n[COMPort]\nCOMPortNo = 5\n\n"
                          "[DataLoggerSET]\nSampleRate = 60\n\n";

TEST_F(SettingsFileTest, ReadsEveryValueOfACompleteFile)
{
    EXPECT_TRUE(readAtStartUp(crlf(kGood)).empty());
    EXPECT_STREQ(sLocal.retrievePath, "C:\\data");
    EXPECT_STREQ(sLocal.savePath, "C:\\save");
    EXPECT_EQ(dateFormat, 2);
    EXPECT_EQ(portNo, 5);
    EXPECT_EQ(lpSampleRate, 60);
}

TEST_F(SettingsFileTest, ReportsEachBrokenSectionAndKeepsItsDefaults)
{
    struct Case {
        const char* content;
        std::vector<std::string> boxes;
        int port, rate, date;
    };
    const std::string e602g = "ERROR 602: Error reading [General] items !";
    const std::string e602c = "ERROR 602: Error reading [COMPort] items !";
    const std::string e602d = "ERROR 602: Error reading [DataLoggerSET] items !";
    const Case cases[] = {
        {"; only a comment\n", {"ERROR 603: Error reading ini sections !"}, 0, 2, 0},
        {"COMPortNo = 5\n", {"ERROR 603: Error reading ini sections !"}, 0, 2, 0},
        {"[COMPort]\nCOMPortNo = 7\n[DataLoggerSET]\nSampleRate = 10\n", {e602g}, 7, 10, 0},
        {"[General]\nDate Format = D-M-Y\n[COMPort]\n[DataLoggerSET]\nSampleRate = 10\n", {e602c}, 0, 10, 1},
        {"[General]\nDate Format = y-m-d\n[COMPort]\nCOMPortNo = 4\n", {e602d}, 4, 2, 2},
        {"[general]\ndate format = YYYY-MM-DD\n[comport]\ncomportno = 9\n[dataloggerset]\nsamplerate = 30\n",
         {},
         9,
         30,
         0},
        // values that are no decimal integer count as missing
        {"[General]\nDate Format = M-D-Y\n[COMPort]\nCOMPortNo = three\n[DataLoggerSET]\nSampleRate = 5s\n",
         {},
         0,
         2,
         0},
        // a section without items is as good as missing
        {"[General]\n[COMPort]\nCOMPortNo = 2\n[DataLoggerSET]\nSampleRate = 4\n", {e602g}, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        portNo = 0;
        lpSampleRate = 2;
        dateFormat = 0;
        EXPECT_EQ(readAtStartUp(c.content), c.boxes);
        EXPECT_EQ(portNo, c.port);
        EXPECT_EQ(lpSampleRate, c.rate);
        EXPECT_EQ(dateFormat, c.date);
        for (const auto& p : prompts.seen)
            EXPECT_EQ(p.title, iniPath()); // every settings box is titled with the file's path
    }
}

TEST_F(SettingsFileTest, ReportKeysAreReadAndABadOneKeepsItsDefaultWithAMessage)
{
    const std::string base = kGood;
    // Section and keys without regard to case, as every other section.
    EXPECT_TRUE(readAtStartUp(base + "[report]\nlimits = 1500, 800\nOutdoorCO2 = 420\nTemperatureBand = 19,24\n"
                                     "HumidityBand = 25,65\nOCCUPIED = mon-thu 07:30-15:00\n")
                    .empty());
    const report::ReportSettings& s = report::programSettings();
    EXPECT_EQ(s.limitsPpm, (std::vector<double>{800, 1500}));
    EXPECT_EQ(s.outdoorPpm, 420);
    EXPECT_EQ(s.temperatureC.low, 19);
    EXPECT_EQ(s.temperatureC.high, 24);
    EXPECT_EQ(s.humidityPct.low, 25);
    EXPECT_EQ(s.humidityPct.high, 65);
    EXPECT_EQ(s.occupied.text(), "Mon-Thu 07:30-15:00");

    // Without the section: the defaults, and no box.
    EXPECT_TRUE(readAtStartUp(base).empty());
    EXPECT_EQ(report::programSettings().limitsPpm, (std::vector<double>{1000, 1400, 2000}));
    EXPECT_EQ(report::programSettings().occupied.text(), "Mon-Fri 08:00-16:00");

    // Each bad key: its default, and a box that names the key, the value and the default used;
    // the good keys beside it still count.
    const std::vector<std::string> boxes = readAtStartUp(
        base + "[Report]\nLimits = 1000,lots\nOutdoorCO2 = 9000\nTemperatureBand = 26,20\nHumidityBand = 40,50\n"
               "Occupied = Sat 9:00-12:00\n");
    ASSERT_EQ(boxes.size(), 4U);
    EXPECT_NE(boxes[0].find("[Report] Limits = 1000,lots: "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("The report uses 1000,1400,2000."), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("OutdoorCO2 = 9000"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[1].find("The report uses 400."), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[2].find("TemperatureBand = 26,20"), std::string::npos) << boxes[2];
    EXPECT_NE(boxes[3].find("\"9:00\" is not a time HH:MM"), std::string::npos) << boxes[3];
    EXPECT_NE(boxes[3].find("The report uses Mon-Fri 08:00-16:00."), std::string::npos) << boxes[3];
    const report::ReportSettings& bad = report::programSettings();
    EXPECT_EQ(bad.limitsPpm, (std::vector<double>{1000, 1400, 2000}));
    EXPECT_EQ(bad.outdoorPpm, 400);
    EXPECT_EQ(bad.temperatureC.low, 20);
    EXPECT_EQ(bad.humidityPct.low, 40);
    EXPECT_EQ(bad.occupied.text(), "Mon-Fri 08:00-16:00");
}

// The closed days, the profile, the ventilation and the daily table are read
// as the other keys; what the report window changed is written back at exit,
// and only that.
TEST_F(SettingsFileTest, ReportSettingsOfTheWindowAreKeptInTheReportSection)
{
    const std::string base = kGood;
    EXPECT_TRUE(readAtStartUp(base + "[Report]\nClosedDays = 2024-12-24, 2024-10-28..2024-11-01\nProfile = School\n"
                                     "Ventilation = mechanical\nDailyTable = all\n")
                    .empty());
    const report::ReportSettings& s = report::programSettings();
    EXPECT_EQ(s.closed.text(), "2024-10-28..2024-11-01, 2024-12-24");
    EXPECT_EQ(s.profile, report::ReportSettings::Profile::School);
    EXPECT_EQ(s.ventilation, report::ReportSettings::Ventilation::Mechanical);
    EXPECT_TRUE(s.allDays);
    const std::vector<std::string> boxes = readAtStartUp(base + "[Report]\nClosedDays = 2024-02-30\n");
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].find("[Report] ClosedDays = 2024-02-30: closed days: \"2024-02-30\" is not a date"),
              std::string::npos)
        << boxes[0];

    readAtStartUp(base + "[Report]\nLimits = 1000,2000\n");
    report::programSettings().occupied = *report::OccupiedHours::parse("Mon-Fri 07:00-15:00").value;
    load_iniFile(1);
    const std::string written = readFile(iniPath());
    EXPECT_NE(written.find("Occupied = Mon-Fri 07:00-15:00"), std::string::npos) << written;
    EXPECT_NE(written.find("Limits = 1000,2000"), std::string::npos) << written;
    EXPECT_EQ(written.find("ClosedDays"), std::string::npos) << written;
    readAtStartUp(written);
    EXPECT_EQ(report::programSettings().occupied.text(), "Mon-Fri 07:00-15:00");
}

// [Archive] Deadline: the seconds of PostgreSQL's deadline; a value that is
// no number of seconds keeps 60 and says so.
TEST_F(SettingsFileTest, ArchiveDeadlineIsReadAndABadOneKeepsSixtyWithAMessage)
{
    const std::string base = kGood;
    EXPECT_TRUE(readAtStartUp(base + "[Archive]\nDeadline = 5\n").empty());
    EXPECT_EQ(sArchive.deadlineSeconds, 5);
    EXPECT_TRUE(readAtStartUp(base).empty());
    EXPECT_EQ(sArchive.deadlineSeconds, 60);
    for (const char* bad : {"0", "5s", "-3", "3601"}) {
        const std::vector<std::string> boxes = readAtStartUp(base + "[Archive]\nDeadline = " + bad + "\n");
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0], std::string("[Archive] Deadline = ") + bad +
                                ": not a number of seconds from 1 to 3600. The archive uses 60.");
        EXPECT_EQ(sArchive.deadlineSeconds, 60) << bad;
    }
}

TEST_F(SettingsFileTest, ReadsCrLfAndLfFilesAlike)
{
    readAtStartUp(kGood);
    const int lfPort = portNo, lfRate = lpSampleRate;
    portNo = 0;
    lpSampleRate = 2;
    readAtStartUp(crlf(kGood));
    EXPECT_EQ(portNo, lfPort);
    EXPECT_EQ(lpSampleRate, lfRate);
}

TEST_F(SettingsFileTest, LongPathsAreCutToTheField)
{
    const std::string longPath(400, 'x');
    readAtStartUp("[General]\nFile Retrieve Path = " + longPath + "\nFile Save Path = " + longPath + "\n");
    EXPECT_EQ(std::string(sLocal.retrievePath), longPath.substr(0, kPathChars - 1));
    EXPECT_EQ(std::string(sLocal.savePath), longPath.substr(0, kPathChars - 1));
}

TEST_F(SettingsFileTest, PortOutsideOneToSixteenStartsOnPortThree)
{
    for (const char* value : {"0", "17", "20"}) {
        SCOPED_TRACE(value);
        writeSettingsFile(std::string("[General]\nDate Format = Y-M-D\n[COMPort]\nCOMPortNo = ") + value +
                          "\n[DataLoggerSET]\nSampleRate = 2\n");
        startUp_Init();
        EXPECT_EQ(portNo, 3);
    }
}

TEST_F(SettingsFileTest, UnchangedSettingsLeaveTheFileUntouched)
{
    // LF line ends: any rewrite would turn them into CR LF.
    const std::string content = "; mine\n[General]\nDate Format = Y-M-D\n[COMPort]\nCOMPortNo = 5\n"
                                "[DataLoggerSET]\nSampleRate = 60\n";
    readAtStartUp(content);
    load_iniFile(1);
    EXPECT_EQ(readFile(iniPath()), content);
}

TEST_F(SettingsFileTest, ChangedRateRewritesTheFileWithCrLfKeepingEverythingElse)
{
    readAtStartUp(kGood);
    lpSampleRate = 120;
    load_iniFile(1);
    const std::string expected = crlf("[General]\nFile Retrieve Path = C:\\data\nFile Save Path = C:\\save\n"
                                      "Date Format = Y-M-D\nDefault Unit = C\n\n[COMPort]\nCOMPortNo = 5\n\n"
                                      "[DataLoggerSET]\nSampleRate = 120\n\n");
    EXPECT_EQ(readFile(iniPath()), expected);
}

// The header on the chart's SVG and PDF: off by default, and a file without
// [Chart] does not grow one for it; once turned on it is written at exit,
// read at the next start, and turned off again it stays written as off.
TEST_F(SettingsFileTest, ChartHeaderChoiceIsKeptOnceMade)
{
    const std::string content = crlf(kGood);
    exportChartHeader = true;
    readAtStartUp(content);
    EXPECT_FALSE(exportChartHeader);
    load_iniFile(1);
    EXPECT_EQ(readFile(iniPath()), content);

    exportChartHeader = true;
    load_iniFile(1);
    const std::string on = readFile(iniPath());
    EXPECT_NE(on.find("[Chart]\r\nExportHeader = 1\r\n"), std::string::npos) << on;
    exportChartHeader = false;
    load_iniFile(0);
    EXPECT_TRUE(exportChartHeader);

    exportChartHeader = false;
    load_iniFile(1);
    EXPECT_NE(readFile(iniPath()).find("ExportHeader = 0\r\n"), std::string::npos);
    load_iniFile(0);
    EXPECT_FALSE(exportChartHeader);
}

// A disk that fills up while the settings are written back: the file of
// the last run stays whole, and no half-written file is left beside it.
TEST_F(SettingsFileTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole)
{
    readAtStartUp(crlf(kGood));
    lpSampleRate = 120;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 40; // the disk is full after 40 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    load_iniFile(1);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readFile(iniPath()), crlf(kGood));
    QStringList left = QDir(QString::fromStdString(testProgramDir())).entryList(QDir::Files);
    left.sort();
    // The program's own files, and no temporary file beside them.
    EXPECT_EQ(left.join(u' ').toStdString(), "TALVERION.uir local.ini org.talverion.TALVERION.png");
}

TEST_F(SettingsFileTest, ShippedFileKeepsItsCommentsWhenThePortChanges)
{
    readAtStartUp(shippedSettings());
    keptPortNo = 6; // the user chose it, or a logger answered there
    load_iniFile(1);
    std::string expected = shippedSettings();
    const std::string from = "COMPortNo = 3", to = "COMPortNo = 6";
    expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(readFile(iniPath()), expected);
}

TEST_F(SettingsFileTest, PortTwentyIsWrittenBackAsThree)
{
    writeSettingsFile("[General]\nDate Format = Y-M-D\n[COMPort]\nCOMPortNo = 20\n[DataLoggerSET]\nSampleRate = 2\n");
    startUp_Init();
    end_saveInformation();
    EXPECT_NE(readFile(iniPath()).find("COMPortNo = 3\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, MissingKeysInPresentSectionsAreAddedAtExit)
{
    readAtStartUp("[General]\nDate Format = Y-M-D\n[COMPort]\nOther = 1\n[DataLoggerSET]\nOther = 1\n");
    portNo = 4;
    lpSampleRate = 2;
    load_iniFile(1);
    const std::string text = readFile(iniPath());
    EXPECT_NE(text.find("COMPortNo = 4\r\n"), std::string::npos);
    EXPECT_NE(text.find("SampleRate = 2\r\n"), std::string::npos);
}

// Without a file beside the program the settings are the user's own under
// the XDG config folder (made from a shipped default, of which there is none
// here): its absence is what is reported, with that file's path.
TEST_F(SettingsFileTest, MissingFileIsReportedAtStartAndExitAndNeverCreated)
{
    QTemporaryDir config;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    const std::string userIni = config.path().toStdString() + "/talverion/local.ini";
    QFile::remove(QString::fromStdString(iniPath()));
    prompts.seen.clear();
    startUp_Init();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, userIni);
    EXPECT_EQ(prompts.seen[0].text, "ERROR 601: Error reading ini file !");
    EXPECT_EQ(portNo, 3);
    EXPECT_EQ(lpSampleRate, 2);
    EXPECT_EQ(dateFormat, 0);

    portNo = 7; // a port change that cannot be saved
    end_saveInformation();
    ASSERT_EQ(prompts.seen.size(), 2u);
    EXPECT_EQ(prompts.seen[1].text, "ERROR 601: Error reading ini file !");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(iniPath())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(userIni)));
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
