// The port menu tells the user what stands behind each number: the device of
// each port in its item, a device the user may not open named with the fix,
// and ports looked at again when the menu opens or Auto connect starts, so
// that an adapter plugged in after start-up is found.
#include <QAction>
#include <QMenu>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/operations.h"
#include "test_serial_support.h"

namespace {

// A file that the kernel refuses to open for reading and writing to every
// user, root included: sysctl files check their own mode bits instead of the
// capabilities that let root past a device's permissions. Opening it fails
// with EACCES exactly as a serial device of a group the user is not in does.
const char* const kRefusedToAll = "/proc/sys/kernel/osrelease";

bool refusedToThisUser(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES;
}

std::string groupOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    const group* gr = ::getgrgid(st.st_gid);
    return gr ? gr->gr_name : std::to_string(st.st_gid);
}

class PortMenuTest : public LinkTest {
protected:
    int bar() const { return rt::GetPanelMenuBar(hMainPanel); }
    static int item(int port) { return MENU_COM1 + port - 1; }
    bool dimmed(int port) const { return rt::GetMenuDimmed(bar(), item(port)); }
    bool emphasis(int port) const { return rt::GetMenuEmphasis(bar(), item(port)); }
    std::string text(int port) const { return rt::GetMenuItemText(bar(), item(port)); }
    std::string status() const { return statusWithoutClock(); }

    // Opens the port menu as the user does and closes it again.
    void openPortMenu() const
    {
        QMenu* menu = nullptr;
        for (QObject* o : rt::menuAction(bar(), item(1))->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

    // A link in the test's own directory that leads to the refused file: the
    // port's device as the user would see it.
    std::string refusedDevice()
    {
        const std::string path = uniqueLinkPath();
        if (::symlink(kRefusedToAll, path.c_str()) != 0)
            return {};
        return path;
    }
};

TEST_F(PortMenuTest, EachItemNamesTheDeviceBehindItsNumber)
{
    ScriptedLogger logger(5);
    ASSERT_TRUE(logger.attached);
    rt::setPortDevice(7, "/nonexistent/R&D adapter");
    check_COMPort_available(0);
    EXPECT_EQ(portNo, 5);
    for (int port = 1; port <= 16; ++port)
        EXPECT_EQ(text(port), "COM" + std::to_string(port) + "  " + rt::portDevice(port)) << port;
    // An ampersand in a path is shown, not taken for a shortcut mark.
    EXPECT_EQ(rt::menuAction(bar(), item(7))->text().toStdString(), "COM7  /nonexistent/R&&D adapter");
    // The items keep their ids: choosing one still selects its port.
    COMPortSelectCallBack(bar(), item(5), nullptr, hMainPanel);
    EXPECT_EQ(portNo, 5);
    EXPECT_TRUE(rt::GetMenuChecked(bar(), item(5)));
}

TEST_F(PortMenuTest, ADeviceTheUserMayNotOpenIsNamedWithTheFix)
{
    if (!refusedToThisUser(kRefusedToAll))
        GTEST_SKIP() << kRefusedToAll << " opens for writing on this system";
    const std::string device = refusedDevice();
    ASSERT_FALSE(device.empty());
    const std::string group = groupOf(kRefusedToAll);
    rt::setPortDevice(5, device);
    portNo = 5;

    check_COMPort_available(0);
    EXPECT_EQ(COMPortOpened, 0);
    EXPECT_EQ(portNo, 5);
    EXPECT_EQ(status(), "Warning! No permission to open " + device + " (group " + group + ").");
    EXPECT_EQ(rt::GetCtrlTextColor(hMainPanel, MAINPANEL_STATUS), kColorRed);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].title, "Warning!");
    // The file belongs to root: joining its group would be no fix but a
    // hole, so the box names the owner and the udev rule instead.
    EXPECT_EQ(prompts.seen[0].text, noPermissionAdvice(5, device, "root", group));
    EXPECT_EQ(prompts.seen[0].text.find("usermod -aG " + group), std::string::npos) << prompts.seen[0].text;
    EXPECT_NE(prompts.seen[0].text.find("udev rule"), std::string::npos);
    // The item can still be chosen, and says why it does not open.
    EXPECT_FALSE(dimmed(5));
    EXPECT_FALSE(emphasis(5));
    EXPECT_EQ(text(5), "COM5  " + device + "  (no permission)");
    EXPECT_TRUE(dimmed(6));
    tick(5);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS), "COM5: no permission");

    // A port that does not exist at all still gets the old warning.
    rt::setPortDevice(5, "/nonexistent/talverion-test-COM5");
    prompts.seen.clear();
    check_COMPort_available(0);
    EXPECT_EQ(status(), "Warning! Invalid port number!");
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].text, "Invalid port number!");
    tick(5);
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_PORTSTATUS), "Invalid port number!");
}

// Joining the device's group is advised only where the group is one made
// for serial lines; for any other group the owner is named with a udev rule.
TEST(PermissionAdvice, JoinOnlyAGroupMadeForSerialLines)
{
    struct Case {
        const char* owner;
        const char* group;
        const char* says;
    } cases[] = {
        {"root", "dialout", "sudo usermod -aG dialout $USER\nthen log out and log in again."},
        {"root", "uucp", "sudo usermod -aG uucp $USER\nthen log out and log in again."},
        {"root", "root", "belongs to the user \"root\" and the group \"root\", which is no group for serial lines"},
        {"root", "tty", "belongs to the user \"root\" and the group \"tty\""},
        {"alice", "plugdev", "belongs to the user \"alice\" and the group \"plugdev\""},
        {"", "", "membership of the group \"dialout\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string text = noPermissionAdvice(6, "/dev/ttyUSB1", c.owner, c.group);
        EXPECT_EQ(text.rfind("COM6 (/dev/ttyUSB1) cannot be opened: no permission.\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        const bool serial = std::string(c.group) == "dialout" || std::string(c.group) == "uucp";
        EXPECT_EQ(serialDeviceGroup(c.group), serial);
        if (!serial && *c.group) {
            EXPECT_EQ(text.find(std::string("usermod -aG ") + c.group), std::string::npos) << text;
        }
    }
}

TEST_F(PortMenuTest, ChoosingARefusedPortExplainsItWhileTheScanMovesOn)
{
    if (!refusedToThisUser(kRefusedToAll))
        GTEST_SKIP() << kRefusedToAll << " opens for writing on this system";
    ScriptedLogger logger(9);
    ASSERT_TRUE(logger.attached);
    const std::string device = refusedDevice();
    ASSERT_FALSE(device.empty());
    rt::setPortDevice(5, device);
    portNo = 9;
    check_COMPort_available(0);
    EXPECT_TRUE(prompts.seen.empty()); // a refused port the user did not pick says nothing

    COMPortSelectCallBack(bar(), item(5), nullptr, hMainPanel);
    EXPECT_EQ(portNo, 9);
    EXPECT_EQ(COMPortOpened, 1);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_NE(prompts.seen[0].text.find("COM5 (" + device + ") cannot be opened: no permission."), std::string::npos);
    EXPECT_NE(status().find("No permission to open " + device), std::string::npos);
}

TEST_F(PortMenuTest, OpeningTheMenuFindsAdaptersPluggedInSinceAndLeavesTheOpenPortListening)
{
    ScriptedLogger logger2(2), logger9(9);
    ASSERT_TRUE(logger2.attached && logger9.attached);
    const std::string late = uniqueLinkPath();
    rt::setPortDevice(6, late); // the adapter is not there yet
    portNo = 2;
    check_COMPort_available(0);
    ASSERT_TRUE(dimmed(6));
    ASSERT_FALSE(dimmed(9));

    // Plugged in and pulled out while the program runs.
    loggersim::Pty adapter;
    ASSERT_TRUE(adapter.open() && adapter.linkTo(late));
    logger9.pty.close();
    prompts.seen.clear();
    openPortMenu();
    EXPECT_FALSE(dimmed(6));
    EXPECT_TRUE(emphasis(6));
    EXPECT_TRUE(dimmed(9));
    EXPECT_EQ(text(6), "COM6  " + late);
    EXPECT_TRUE(prompts.seen.empty());

    // The selected port was neither moved nor closed: the logger on it is
    // still heard.
    EXPECT_EQ(portNo, 2);
    EXPECT_TRUE(rt::GetMenuChecked(bar(), item(2)));
    EXPECT_EQ(rt::GetComStat(2), 0);
    ackCmdChar = 'i';
    sendCmdChar = 'I';
    logger2.answer("i TWO D");
    EXPECT_STREQ(eIdDatalogger, "TWO");

    // The new item can be chosen and the port opens.
    COMPortSelectCallBack(bar(), item(6), nullptr, hMainPanel);
    EXPECT_EQ(portNo, 6);
    EXPECT_EQ(rt::GetComStat(6), 0);
}

TEST_F(PortMenuTest, AutoConnectFindsALoggerPluggedInAfterStartUp)
{
    const std::string late = uniqueLinkPath();
    rt::setPortDevice(6, late);
    portNo = 3;
    check_COMPort_available(0); // start-up: nothing there
    ASSERT_EQ(COMPortOpened, 0);

    loggersim::Pty pty;
    ASSERT_TRUE(pty.open() && pty.linkTo(late));
    AutoConnectCallBack(bar(), MENU_AUTOCONNECT, nullptr, hMainPanel);
    EXPECT_EQ(pty.readAvailable(200), "I\r");
    pty.write("i TV-316 TLV4150\r");
    ASSERT_TRUE(waitUntil([] { return sendCmdChar == 0; }));
    tick(5); // the next command goes out when the repeat clock runs out
    EXPECT_EQ(pty.readAvailable(200), "M\r");
    pty.write("m 30 2 C 0 0\r");
    ASSERT_TRUE(waitUntil([] { return sendCmdChar == 0; }));
    tick(5);
    EXPECT_EQ(status(), "Datalogger Connected.");
    EXPECT_EQ(portNo, 6);
    EXPECT_TRUE(rt::GetMenuChecked(bar(), item(6)));
}

} // namespace
