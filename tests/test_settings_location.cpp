// Where the settings file lives: local.ini next to the program when it is
// there and the folder is writable; otherwise the user's own file under the
// XDG config folder, made from the shipped default on the first run, and
// kept by the same rules (CR LF, untouched when unchanged, comments kept).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings_file.h"
#include "app/shell.h"
#include "app_fixture.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "records/clock.h"
#include "rt/system.h"

namespace {

void writeText(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name)) {
            old_ = v;
            had_ = true;
        }
    }
    ~EnvGuard()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// An installed tree of its own: bin/ without a settings file, and the
// shipped default in share/talverion/; a HOME and an XDG config folder of
// its own.
class SettingsLocationTest : public AppTest {
protected:
    QTemporaryDir root;
    EnvGuard home{"HOME"}, xdg{"XDG_CONFIG_HOME"};
    QString bin, shipped, xdgDir;
    const std::string shippedText = "; shipped\n[General]\nDate Format = D-M-Y\n[COMPort]\nCOMPortNo = 7\n"
                                    "[DataLoggerSET]\nSampleRate = 30\n";

    void SetUp() override
    {
        AppTest::SetUp();
        bin = root.path() + QStringLiteral("/usr/bin");
        QDir().mkpath(bin);
        shipped = root.path() + QStringLiteral("/usr/share/talverion/local.ini");
        writeText(shipped, shippedText);
        xdgDir = root.path() + QStringLiteral("/config");
        setenv("HOME", (root.path() + QStringLiteral("/home")).toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", xdgDir.toLocal8Bit().constData(), 1);
        rt::setProjectDirOverride(bin.toStdString());
        portNo = 0;
        lpSampleRate = 2;
    }
    void TearDown() override
    {
        rt::setProjectDirOverride(testProgramDir());
        AppTest::TearDown();
    }
    std::string userFile() const { return (xdgDir + QStringLiteral("/talverion/local.ini")).toStdString(); }
};

TEST_F(SettingsLocationTest, AWritableProgramFolderWithItsOwnFileKeepsIt)
{
    writeText(bin + QStringLiteral("/local.ini"), "[COMPort]\nCOMPortNo = 9\n");
    EXPECT_EQ(settingsFilePath(), bin.toStdString() + "/local.ini");
    load_iniFile(0);
    EXPECT_EQ(portNo, 9);
    EXPECT_FALSE(QFile::exists(xdgDir)); // nothing made in the user's folder
}

TEST_F(SettingsLocationTest, TheFolderOfTheUserFileFollowsXdgConfigHome)
{
    const std::string homeConfig = (root.path() + QStringLiteral("/home/.config/talverion/local.ini")).toStdString();
    struct Case {
        const char* xdg; // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, homeConfig},
        {"", homeConfig},
        {"relative/config", homeConfig}, // only an absolute path counts
        {"/srv/cfg", "/srv/cfg/talverion/local.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(settingsFilePath(), c.expected);
    }
}

TEST_F(SettingsLocationTest, FirstRunCopiesTheShippedFileAndLaterRunsKeepTheUsersOwn)
{
    startUp_Init();
    EXPECT_TRUE(prompts.seen.empty());
    EXPECT_EQ(readFile(userFile()), shippedText);
    EXPECT_EQ(portNo, 7);
    EXPECT_EQ(lpSampleRate, 30);
    EXPECT_EQ(dateFormat, 1);

    // Nothing changed: the user's file stays as it was, byte for byte.
    end_saveInformation();
    EXPECT_EQ(readFile(userFile()), shippedText);

    // A changed rate rewrites the user's file with CR LF, comment kept; the
    // shipped file is never written.
    startUp_Init();
    lpSampleRate = 90;
    end_saveInformation();
    EXPECT_EQ(readFile(userFile()),
              "; shipped\r\n[General]\r\nDate Format = D-M-Y\r\n\r\n[COMPort]\r\nCOMPortNo = 7\r\n\r\n"
              "[DataLoggerSET]\r\nSampleRate = 90\r\n\r\n");
    EXPECT_EQ(readFile(shipped.toStdString()), shippedText);

    // The next start reads the user's file, not the shipped one.
    startUp_Init();
    EXPECT_EQ(lpSampleRate, 90);
}

TEST_F(SettingsLocationTest, WithNothingShippedTheMissingUserFileIsReportedAndNotMade)
{
    QFile::remove(shipped);
    startUp_Init();
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, userFile());
    EXPECT_EQ(prompts.seen[0].text, "ERROR 601: Error reading ini file !");
    EXPECT_EQ(portNo, 3);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(userFile())));
}

struct IdleRun {
    bool finished = false;
    int code = -1;
    std::string out, err;
};

// Starts the real program headless with a fresh HOME, as `uid`:`gid` when
// the tests run as root, and lets it end once it is idle. It is given a
// record file to open, so that it does not look for the logger: on a PC
// without serial ports the connect would end in a box that nobody closes.
IdleRun runUntilIdle(const QString& exe, const QString& home, uid_t uid, gid_t gid)
{
    const QString record = home + QStringLiteral("/office.txt");
    QFile::copy(QStringLiteral(TALVERION_SOURCE_DIR "/tests/data/golden_set.txt"), record);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALVERION_REPORT_IDLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    if (geteuid() == 0 && uid != 0)
        p.setChildProcessModifier([gid, uid] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                _exit(90);
        });
    p.start(exe, {record});
    IdleRun r;
    r.finished = p.waitForFinished(60000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// A portable folder the user cannot write (a read-only medium, a system
// folder): the real program, run with a fresh HOME by a user who cannot
// write there, keeps its settings in ~/.config/talverion/local.ini, made from
// the file beside it, and leaves that file alone. Run as root, the program
// is started as the unprivileged user "nobody", since permission bits do not
// hold root back.
TEST(SettingsLocationProgram, AReadOnlyProgramFolderUsesTheUsersOwnFile)
{
    QTemporaryDir root;
    const bool asRoot = geteuid() == 0;
    const uid_t uid = asRoot ? 65534 : geteuid();
    const gid_t gid = asRoot ? 65534 : getegid();
    const QString app = root.path() + QStringLiteral("/app"), home = root.path() + QStringLiteral("/home");
    QDir().mkpath(app);
    QDir().mkpath(home);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION"), app + QStringLiteral("/TALVERION")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_SOURCE_DIR "/resources/TALVERION.uir"),
                            app + QStringLiteral("/TALVERION.uir")));
    const std::string portable = "; portable copy\n" + shippedSettings();
    writeText(app + QStringLiteral("/local.ini"), portable);
    ASSERT_EQ(chmod(root.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(chown(home.toLocal8Bit().constData(), uid, gid), 0);
    ASSERT_EQ(chmod(app.toLocal8Bit().constData(), 0555), 0);

    const IdleRun r = runUntilIdle(app + QStringLiteral("/TALVERION"), home, uid, gid);
    chmod(app.toLocal8Bit().constData(), 0755); // so that the folder can be removed
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "idle\n");
    // Made from the file beside the program (a port found at start-up and the
    // file just opened, a recent file now, may already be written into it,
    // so only its own first line is compared).
    const std::string user = readFile((home + QStringLiteral("/.config/talverion/local.ini")).toStdString());
    EXPECT_EQ(user.substr(0, user.find_first_of("\r\n")), "; portable copy") << user;
    EXPECT_EQ(readFile((app + QStringLiteral("/local.ini")).toStdString()), portable);
}

// An installed tree, moved anywhere: bin/TALVERION finds its panel file and
// default settings in ../share/talverion.
TEST(SettingsLocationProgram, AnInstalledTreeFindsItsFilesUnderShare)
{
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/opt/tv/bin"),
                  share = root.path() + QStringLiteral("/opt/tv/share/talverion");
    const QString home = root.path() + QStringLiteral("/home");
    for (const QString& d : {bin, share, home})
        QDir().mkpath(d);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_BIN_DIR "/TALVERION"), bin + QStringLiteral("/TALVERION")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVERION_SOURCE_DIR "/resources/TALVERION.uir"),
                            share + QStringLiteral("/TALVERION.uir")));
    writeText(share + QStringLiteral("/local.ini"), shippedSettings());

    const IdleRun r = runUntilIdle(bin + QStringLiteral("/TALVERION"), home, 0, 0);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.err; // -1 when the panel file is not found
    EXPECT_EQ(r.out, "idle\n");
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/.config/talverion/local.ini")));
    EXPECT_FALSE(QFile::exists(bin + QStringLiteral("/local.ini")));
}

} // namespace
