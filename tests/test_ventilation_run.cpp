// The ventilation figures from the program without a window:
// --ventilation FILE --json OUT reads a record file as Load does and writes
// the figures' JSON, the same as the figures of the same readings here.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "app_fixture.h"
#include "room_sim.h"
#include "ventilation/analysis.h"
#include "ventilation/json.h"

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Three days of an office with 20 persons from 08:00 to 17:00 and 2 air
// changes an hour, read every minute: a decay every evening.
ventilation::Series threeDays()
{
    roomsim::Room r;
    r.achAt = [](std::int64_t) { return 2.0; };
    r.occupantsAt = [](std::int64_t t) {
        const std::int64_t minute = t % 86400 / 60;
        return minute >= 8 * 60 && minute < 17 * 60 ? 20 : 0;
    };
    roomsim::Logger l;
    l.start = roomsim::clockOf(2026, 3, 3);
    l.count = 3 * 1440;
    return roomsim::simulate(r, l);
}

class HeadlessVentilation : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir home;
    QTemporaryDir work;

    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && home.isValid() && work.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION"), programDir.filePath("TALVERION")));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION.uir"), programDir.filePath("TALVERION.uir")));
    }
    std::string path(const char* name) const { return str(work.filePath(QString::fromUtf8(name))); }
    int run(const std::vector<std::string>& args, std::string* err = nullptr) const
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
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -2000;
        }
        if (err)
            *err = p.readAllStandardError().toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3000;
    }
};

} // namespace

TEST_F(HeadlessVentilation, WritesTheFiguresOfTheRecordFile)
{
    const ventilation::Series series = threeDays();
    ASSERT_TRUE(roomsim::writeRecordFile(path("office.txt"), series, "TLV4150"));
    const ventilation::Figures here = ventilation::analyseRoom(series, ventilation::RoomFacts{}, {});
    ASSERT_EQ(here.decays.size(), 3U);
    ASSERT_TRUE(here.airChange);
    EXPECT_NEAR(here.airChange->median, 2, 0.2);

    std::string err;
    EXPECT_EQ(run({"--ventilation", path("office.txt"), "--json", path("out.json")}, &err), kExitOk) << err;
    EXPECT_NE(err.find("Saved " + path("out.json")), std::string::npos) << err;
    EXPECT_EQ(readFile(path("out.json")), ventilation::figuresJson(here));
}

TEST_F(HeadlessVentilation, WrongRequestsExitWithTheirStatus)
{
    ASSERT_TRUE(roomsim::writeRecordFile(path("office.txt"), threeDays(), "TLV4150"));
    std::string err;
    EXPECT_EQ(run({"--ventilation", path("office.txt")}, &err), kExitUsage);
    EXPECT_NE(err.find("--ventilation needs --json OUT"), std::string::npos) << err;
    EXPECT_EQ(run({"--ventilation", path("office.txt"), "--json", path("a.json"), "--pdf", path("a.pdf")}), kExitUsage);
    EXPECT_EQ(run({"--ventilation", path("missing.txt"), "--json", path("b.json")}), kExitInputUnreadable);
    EXPECT_EQ(run({"--ventilation", path("office.txt"), "--json", path("no/such/folder/c.json")}), kExitNotWritten);
    EXPECT_FALSE(QFile::exists(work.filePath("a.json")));
    EXPECT_FALSE(QFile::exists(work.filePath("b.json")));
}
