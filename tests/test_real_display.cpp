// The program on a real X display, a private Xvfb of this test: it shows its
// window (with the X11 plugins loaded on its start-up thread before the
// application object asks for them), and when the X server goes away under
// it, it ends as Qt ends it, never in an abort.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb on a display number it picks itself (-displayfd), so that tests
// running side by side never share one.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The program in a folder of its own, its COM3 a pseudo-terminal held open
// here (so the automatic connect finds a port and waits for an answer) and
// every other port no device.
class ProgramFolder {
public:
    ProgramFolder()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        // Held open here too, so that the logger's end reads what the
        // program sends rather than a hang-up before the program opens it.
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        const QString bin = QStringLiteral(TALVERION_BIN_DIR);
        for (const char* f : {"TALVERION", "TALVERION.uir"})
            QFile::copy(bin + "/" + f, dir_.filePath(QString::fromLatin1(f)));
        QFile ini(dir_.filePath(QStringLiteral("local.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[General]\r\nDate Format = Y-M-D\r\n\r\n[COMPort]\r\nCOMPortNo = 3\r\n");
        for (int port = 1; port <= 16; ++port)
            ini.write(QStringLiteral("COM%1 = %2\r\n")
                          .arg(port)
                          .arg(port == 3 ? QString::fromLatin1(ptsname(master_))
                                         : QStringLiteral("/nonexistent/tty%1").arg(port))
                          .toUtf8());
        ini.write("\r\n[DataLoggerSET]\r\nSampleRate = 2\r\n");
    }
    ~ProgramFolder()
    {
        close(slave_);
        close(master_);
    }

    // True once the program's automatic connect has sent its first command:
    // its window is shown by then.
    bool waitForFirstCommand(int ms) const
    {
        pollfd p{master_, POLLIN, 0};
        char c = 0;
        return poll(&p, 1, ms) > 0 && read(master_, &c, 1) == 1;
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    void start(QProcess& p, const std::string& display, bool reportIdle) const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        if (reportIdle)
            env.insert(QStringLiteral("TALVERION_REPORT_IDLE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(dir_.filePath(QStringLiteral("TALVERION")), {});
    }

private:
    QTemporaryDir dir_;
    int master_ = -1;
    int slave_ = -1;
};

// A private X server, the program's folder, and the program, which is never
// left running after a test.
class RealDisplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(x.display().empty()) << "no Xvfb"; }
    void TearDown() override
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
    void start(bool reportIdle) { folder.start(p, x.display(), reportIdle); }

    XServer x;
    ProgramFolder folder;
    QProcess p;
};

TEST_F(RealDisplay, TheWindowComesUpAndTheProgramEndsCleanly)
{
    start(true);
    ASSERT_TRUE(p.waitForFinished(30000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("idle\n"));
}

TEST_F(RealDisplay, ALostXServerNeverEndsTheProgramInAnAbort)
{
    // With the window up and the program talking to the port, the X server
    // goes: Qt ends the program, and it must end as a normal exit, neither
    // in an abort nor by the signal of a write to the server's closed socket
    // while the window is still being drawn. (Before the program has reached
    // the server at all, Qt itself refuses to start with an abort; that is
    // not this program's doing.)
    start(false);
    ASSERT_TRUE(folder.waitForFirstCommand(30000));
    x.stop();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << p.exitCode() << "; " << p.readAllStandardError().toStdString();
}

} // namespace
