#include "link/serial_port.h"

#include <cstring>
#include <string>

#include "frame/flags.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"

int portNo = 0;
int prePortNo = 0;
int keptPortNo = 0;
unsigned char portLineClosed = 0;
int baudRate = 9600;
int parity = 0;
int dataBits = 8;
int stopBits = 1;
unsigned char arrCOMPortAvail[17] = {};
// clang-format off
int arrCOMPortMenuItem[17] = {0,
                              MENU_COM1,      MENU_COM1 + 1,  MENU_COM1 + 2,  MENU_COM1 + 3,
                              MENU_COM1 + 4,  MENU_COM1 + 5,  MENU_COM1 + 6,  MENU_COM1 + 7,
                              MENU_COM1 + 8,  MENU_COM1 + 9,  MENU_COM1 + 10, MENU_COM1 + 11,
                              MENU_COM1 + 12, MENU_COM1 + 13, MENU_COM1 + 14, MENU_COM1 + 15};
// clang-format on
namespace {

RxLineHandler rxLineHandler = nullptr;

constexpr int kQueueSize = 1024;
// Receive-count and event-character events: called for every byte that
// arrives and for each carriage return.
constexpr int kRxEvents = 0x8002;

int menuBar() { return rt::GetPanelMenuBar(hMainPanel); }

// "COM5  /dev/ttyUSB0": the number the program and its settings file use,
// and the device behind it, which is what the user knows the adapter by.
std::string portItemText(int port, bool denied)
{
    const std::string number = "COM" + std::to_string(port);
    const std::string device = rt::portDevice(port);
    std::string text = device.empty() || device == number ? number : number + "  " + device;
    if (denied)
        text += "  (no permission)";
    return text;
}

// A port the user may not open is not dimmed: a dimmed item could not be
// chosen, and choosing it is how the user learns what to do about it.
void markPortItem(int port, bool usable)
{
    const bool denied = !usable && portDenied(port);
    rt::SetMenuDimmed(menuBar(), arrCOMPortMenuItem[port], !usable && !denied);
    rt::SetMenuEmphasis(menuBar(), arrCOMPortMenuItem[port], usable);
    rt::SetMenuItemText(menuBar(), arrCOMPortMenuItem[port], portItemText(port, denied));
}

// Tries the port with the logger's line settings and closes it again.
bool probePort(int port)
{
    const bool opened = rt::OpenComConfig(port, "", baudRate, parity, dataBits, stopBits, kQueueSize, kQueueSize) >= 0;
    rt::CloseCom(port);
    return opened;
}

// The port the user most likely meant when none could be opened: the
// selected one if the system refused it, else the first refused one.
int deniedPort()
{
    if (portNo >= 1 && portNo <= 16 && portDenied(portNo))
        return portNo;
    for (int port = 1; port <= 16; ++port)
        if (portDenied(port))
            return port;
    return 0;
}

void tellNoPermission(int port)
{
    const std::string device = rt::portDevice(port);
    const std::string group = rt::deviceGroup(device);
    const std::string status =
        "Warning! No permission to open " + device + (group.empty() ? std::string() : " (group " + group + ")") + ".";
    sendUserMessage(status.c_str(), kColorRed);
    rt::MessagePopup("Warning!", noPermissionAdvice(port, device, rt::deviceOwner(device), group));
}

} // namespace

bool serialDeviceGroup(const std::string& group) { return group == "dialout" || group == "uucp"; }

// Joining the device's group is the fix only where the group exists for
// serial lines (Debian's "dialout", Arch's "uucp"): membership of "root",
// "disk" or "tty" would hand the user far more than one port. A user joins a
// group only at the next login.
std::string noPermissionAdvice(int port, const std::string& device, const std::string& owner, const std::string& group)
{
    std::string text = "COM" + std::to_string(port) + " (" + device + ") cannot be opened: no permission.\n";
    if (group.empty())
        return text + "Your user needs read and write access to " + device +
               " (on most systems: membership of the group \"dialout\").\nthen log out and log in again.";
    if (serialDeviceGroup(group))
        return text + "Your user needs membership of the group \"" + group +
               "\" that owns the device:\n    sudo usermod -aG " + group + " $USER\nthen log out and log in again.";
    return text + "The device belongs to the user \"" + (owner.empty() ? std::string("?") : owner) +
           "\" and the group \"" + group +
           "\", which is no group for serial lines: do not join it.\n"
           "Give the device to the group \"dialout\" with a udev rule (see the README, \"Serial ports\"),\n"
           "join that group (sudo usermod -aG dialout $USER), then plug the device in again, log out and log in.";
}

bool portDenied(int port)
{
    return port >= 1 && port <= 16 && rt::GetComOpenResult(port) == rt::COM_OPEN_NO_PERMISSION;
}

void setRxLineHandler(RxLineHandler handler) { rxLineHandler = handler; }

void resetSerialPort()
{
    portNo = 3;
    prePortNo = 0;
    keptPortNo = 0;
    portLineClosed = 0;
    baudRate = 9600;
    parity = 0;
    dataBits = 8;
    stopBits = 1;
    for (unsigned char& avail : arrCOMPortAvail)
        avail = 0;
}

bool openCMPort(int port)
{
    const bool opened = rt::OpenComConfig(port, "", baudRate, parity, dataBits, stopBits, kQueueSize, kQueueSize) >= 0;
    rt::FlushInQ(port);
    rt::FlushOutQ(port);
    rt::InstallComCallback(port, kRxEvents, 1, '\r', COMPortRxCallBack, nullptr);
    // The line is back (the adapter was plugged in again): the port box may
    // say so again.
    if (opened && port == portNo && portLineClosed) {
        portLineClosed = 0;
        COMPortOpened = 1;
    }
    return opened;
}

void check_COMPort_available(int)
{
    if (portNo < 1 || portNo > 16)
        portNo = 3;
    COMPortOpened = 0;
    for (int port = 1; port <= 16; ++port) {
        // The selected port is opened for use straight away rather than
        // probed first: one open and one lock file instead of two, and the
        // line is not dropped and raised again between them.
        arrCOMPortAvail[port] = (port == portNo ? openCMPort(port) : probePort(port)) ? 1 : 0;
        markPortItem(port, arrCOMPortAvail[port] != 0);
        if (port == portNo) {
            rt::SetMenuChecked(menuBar(), arrCOMPortMenuItem[port], true);
            if (arrCOMPortAvail[port])
                COMPortOpened = 1;
        } else {
            rt::SetMenuChecked(menuBar(), arrCOMPortMenuItem[port], false);
        }
    }
    if (!arrCOMPortAvail[portNo]) {
        for (int port = 1; port <= 16; ++port) {
            if (!arrCOMPortAvail[port])
                continue;
            rt::SetMenuChecked(menuBar(), arrCOMPortMenuItem[port], true);
            rt::SetMenuChecked(menuBar(), arrCOMPortMenuItem[portNo], false);
            portNo = port;
            openCMPort(port);
            COMPortOpened = 1;
            break;
        }
    }
    if (COMPortOpened == 1) {
        sendUserMessage("COM Port Connected.", kColorBlue);
    } else if (const int denied = deniedPort(); denied != 0) {
        // "Invalid port number!" would send the user looking for a wrong
        // number, while the device is there and only the rights are missing.
        tellNoPermission(denied);
    } else {
        sendUserMessage("Warning! Invalid port number!", kColorRed);
        rt::MessagePopup("Warning!", "Invalid port number!");
    }
}

void COMPortSelectCallBack(int, int menuItem, void*, int)
{
    if (portNo > 0)
        rt::CloseCom(portNo);
    int chosen = 0;
    for (int port = 1; port <= 16; ++port)
        if (arrCOMPortMenuItem[port] == menuItem)
            chosen = port;
    if (chosen != 0) {
        portNo = chosen;
        keptPortNo = chosen;
    }
    check_COMPort_available(0);
    openCMPort(portNo);
    // The scan moved on to another port that opens; the user still learns
    // why the chosen one did not.
    if (chosen != 0 && chosen != portNo && COMPortOpened == 1 && portDenied(chosen))
        tellNoPermission(chosen);
}

void COMPortMenuOpenCallBack(int, int, void*, int)
{
    for (int port = 1; port <= 16; ++port) {
        // The open port is in use and stays so; probing it would close it.
        if (rt::GetComStat(port) >= 0)
            arrCOMPortAvail[port] = 1;
        else
            arrCOMPortAvail[port] = probePort(port) ? 1 : 0;
        markPortItem(port, arrCOMPortAvail[port] != 0);
    }
}

void txCommand(const char* bytes, int count)
{
    if (portNo <= 0)
        return;
    if (rt::GetComStat(portNo) < 0) {
        COMPortOpened = 0;
        rt::CloseCom(portNo);
        openCMPort(portNo);
        markPortItem(portNo, false);
    } else {
        COMPortOpened = 1;
        markPortItem(portNo, true);
    }
    rt::FlushOutQ(portNo);
    rt::FlushInQ(portNo);
    rt::ComWrt(portNo, bytes, count);
}

void COMPortRxCallBack(int port, int eventMask, void*)
{
    // The logger's line hung up or its adapter was pulled: every line it
    // sent before has been handed over by now, and the port is closed. The
    // exchange ends on it at its next tick instead of waiting out its
    // time-out, and the port box stops calling the port open.
    if (eventMask & rt::COM_EVENT_LINE_GONE) {
        if (port == portNo) {
            portLineClosed = 1;
            COMPortOpened = 0;
        }
        return;
    }
    // Only what has arrived is read: the event thread never waits here for
    // the rest of a line. A line still on its way stays queued in the
    // run-time, which calls again when more comes or when the line's read
    // time-out has run out; the part that came is then handed over. After a
    // batch of lines the event loop gets its turn (timer, Quit button) and
    // the run-time calls again for the rest.
    for (int lines = 0; lines < 200; ++lines) {
        rxLen = rt::GetInQLen(port);
        if (rxLen <= 0)
            return;
        rt::SetComTime(port, 1.0);
        const int n = rt::ComRdTerm(port, rxBuf, 1024, '\r');
        // The rest of the line is still on its way, or the port failed or
        // closed meanwhile: nothing is retried here.
        if (n < 0)
            return;
        rxLen = n;
        if (rxLen > 0) {
            rxBuf[rxLen] = '\0';
            if (rxLineHandler)
                rxLineHandler();
        }
    }
}
