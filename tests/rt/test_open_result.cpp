// Why a port did not open, as the run-time tells it: a device the system
// refuses for lack of permission must not be confused with one that is
// missing, one that is no terminal, or one that another port holds.
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "rt/serial.h"

namespace {

constexpr int kPort = 4;
// Read-only for every user, root included: the kernel checks a sysctl
// file's mode bits rather than capabilities, so opening it for writing fails
// with EACCES as a serial device of a group the user is not in does.
const char* const kRefusedToAll = "/proc/sys/kernel/osrelease";

bool refusedToThisUser()
{
    const int fd = ::open(kRefusedToAll, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES;
}

int openPort(const std::string& device) { return rt::OpenComConfig(kPort, device, 9600, 0, 8, 1, 1024, 1024); }

TEST(OpenResultTest, ARefusalIsToldApartFromAMissingOrUnfitDevice)
{
    if (!refusedToThisUser())
        GTEST_SKIP() << kRefusedToAll << " opens for writing on this system";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every device goes through a link of this test's own: the serial
    // library names its lock file after the path.
    auto linkTo = [&dir](const std::string& name, const std::string& target) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        return ::symlink(target.c_str(), path.c_str()) == 0 ? path : std::string();
    };
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string plainFile = dir.filePath(QStringLiteral("notatty")).toStdString();
    std::ofstream(plainFile) << "x";

    struct Case {
        const char* what;
        std::string device;
        bool opens;
        rt::ComOpenResult result;
    } cases[] = {
        {"refused", linkTo("refused", kRefusedToAll), false, rt::COM_OPEN_NO_PERMISSION},
        {"missing", dir.filePath(QStringLiteral("missing")).toStdString(), false, rt::COM_OPEN_NO_DEVICE},
        {"a file, no terminal", plainFile, false, rt::COM_OPEN_FAILED},
        {"a terminal", linkTo("tty", ptsname(master)), true, rt::COM_OPEN_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.device.empty());
        EXPECT_EQ(openPort(c.device) >= 0, c.opens);
        EXPECT_EQ(rt::GetComOpenResult(kPort), c.result);
        rt::CloseCom(kPort);
        EXPECT_EQ(rt::GetComOpenResult(kPort), c.result); // closing keeps what the opening found
    }

    // A terminal that another port holds: the serial library refuses it (its
    // lock file is taken), but the system would let the user open it.
    const std::string held = linkTo("held", ptsname(master));
    ASSERT_GE(rt::OpenComConfig(kPort + 1, held, 9600, 0, 8, 1, 1024, 1024), 0);
    EXPECT_LT(openPort(held), 0);
    EXPECT_EQ(rt::GetComOpenResult(kPort), rt::COM_OPEN_FAILED);
    rt::CloseCom(kPort + 1);
    rt::CloseCom(kPort);
    ::close(master);
}

} // namespace
