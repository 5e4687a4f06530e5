#include "rt/serial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <array>
#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
#endif

#include "rt/panel.h"

namespace rt {
namespace {

constexpr int kPortNotOpen = -3;
constexpr int kCannotOpen = -2;
constexpr int kBadPort = -1;

struct PortRec {
    QPointer<QSerialPort> sp;
    std::string device;       // device the port was opened on
    double timeout = 1.0;     // seconds, for ComRdTerm
    ComCallback callback = nullptr;
    void* callbackData = nullptr;
    int eventMask = 0;
    bool notifyPending = false; // one notification at a time is queued
};

std::array<PortRec, 17> g_ports;
std::array<std::string, 17> g_overrides;

bool validPort(int port) { return port >= 1 && port <= 16; }

QSerialPort* openPort(int port)
{
    if (!validPort(port))
        return nullptr;
    QSerialPort* sp = g_ports[port].sp.data();
    return sp && sp->isOpen() ? sp : nullptr;
}

// Drops the port object at once: no notifier of a vanished device may fire
// again. The object itself goes later, since a signal of it may be running.
void dropPort(int port)
{
    PortRec& rec = g_ports[port];
    if (QSerialPort* sp = rec.sp.data()) {
        sp->disconnect();
        if (sp->isOpen())
            sp->close();
        sp->deleteLater();
    }
    rec.sp = nullptr;
    rec.callback = nullptr;
    rec.callbackData = nullptr;
    rec.notifyPending = false;
}

// Bytes the device holds that Qt has not yet taken into its own buffer.
qint64 bytesInDevice(QSerialPort* sp)
{
#ifndef _WIN32
    int n = 0;
    if (sp->handle() >= 0 && ::ioctl(sp->handle(), FIONREAD, &n) == 0 && n > 0)
        return n;
#else
    (void)sp;
#endif
    return 0;
}

void onReadyRead(int port);

// The device has hung up or vanished under an open port.
bool deviceGone(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return true;
#ifndef _WIN32
    pollfd pfd{static_cast<int>(sp->handle()), POLLIN, 0};
    if (::poll(&pfd, 1, 0) < 0)
        return true;
    return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return true;
#endif
}

void deliver(int port)
{
    PortRec& rec = g_ports[port];
    rec.notifyPending = false;
    QSerialPort* sp = openPort(port);
    if (!rec.callback || !sp || sp->bytesAvailable() + bytesInDevice(sp) <= 0)
        return;
    rec.callback(port, rec.eventMask, rec.callbackData);
    // A handler may take only part of what waits (to let the event loop
    // breathe): it hears again about the rest.
    if ((sp = openPort(port)) && sp->bytesAvailable() + bytesInDevice(sp) > 0)
        onReadyRead(port);
}

// Data arrived: the program hears of it on the event thread once the running
// handler (if any) has returned, never inside it.
void onReadyRead(int port)
{
    PortRec& rec = g_ports[port];
    if (!rec.callback || rec.notifyPending)
        return;
    rec.notifyPending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [port] { runWhenIdle([port] { deliver(port); }); }, Qt::QueuedConnection);
}

QSerialPort::Parity toParity(int parity)
{
    switch (parity) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

} // namespace

std::string portDevice(int port)
{
    if (!validPort(port))
        return {};
    if (!g_overrides[port].empty())
        return g_overrides[port];
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    // COM1-COM4: on-board ports; COM5-COM10: USB serial adapters;
    // COM11-COM16: USB devices of the modem class.
    if (port <= 4)
        return "/dev/ttyS" + std::to_string(port - 1);
    if (port <= 10)
        return "/dev/ttyUSB" + std::to_string(port - 5);
    return "/dev/ttyACM" + std::to_string(port - 11);
#endif
}

void setPortDevice(int port, const std::string& device)
{
    if (validPort(port))
        g_overrides[port] = device;
}

int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int, int)
{
    if (!validPort(port))
        return kBadPort;
    const std::string device = deviceName.empty() ? portDevice(port) : deviceName;
    // Opening an open port starts it afresh: a device that went away and
    // came back under the same name gets a new handle, not the stale one.
    dropPort(port);
    // A device that does not exist cannot open; asking the serial library
    // would first take and drop a lock file, which makes a scan of sixteen
    // ports noticeably slower on a PC that has few of them.
#ifndef _WIN32
    if (device.empty() || !QFileInfo::exists(QString::fromStdString(device)))
        return kCannotOpen;
#endif
    PortRec& rec = g_ports[port];
    auto* sp = new QSerialPort(QCoreApplication::instance());
    sp->setPortName(QString::fromStdString(device));
    // The program collects lines itself; Qt may buffer without limit so
    // that a busy moment of the event thread loses nothing.
    sp->setReadBufferSize(0);
    if (!sp->open(QIODevice::ReadWrite)) {
        delete sp;
        return kCannotOpen;
    }
    rec.sp = sp;
    rec.device = device;
    QObject::connect(sp, &QSerialPort::readyRead, sp, [port] { onReadyRead(port); });
    QObject::connect(sp, &QSerialPort::errorOccurred, sp, [port](QSerialPort::SerialPortError e) {
        // A device that went away (unplugged adapter, closed pseudo-
        // terminal) is closed at once; the next transmission reopens it.
        // A read or write error alone is not enough: a read notification
        // that comes after a waiting read took the bytes finds nothing and
        // reports one, while the device is perfectly well.
        if (e == QSerialPort::ResourceError ||
            ((e == QSerialPort::ReadError || e == QSerialPort::WriteError) && deviceGone(port)))
            dropPort(port);
        else if (e != QSerialPort::NoError && g_ports[port].sp)
            g_ports[port].sp->clearError();
    });
    // A watchdog for the notification: should the device's read notifier
    // ever stay quiet while bytes wait, the program still hears of them.
    auto* watch = new QTimer(sp);
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, sp, [port] {
        QSerialPort* p = openPort(port);
        if (p && g_ports[port].callback && p->bytesAvailable() + bytesInDevice(p) > 0)
            onReadyRead(port);
    });
    watch->start();
    // Only line settings: no flow control and no modem lines, which
    // pseudo-terminals and many adapters refuse.
    sp->setBaudRate(static_cast<qint32>(baudRate));
    sp->setParity(toParity(parity));
    sp->setDataBits(dataBits >= 5 && dataBits <= 8 ? static_cast<QSerialPort::DataBits>(dataBits)
                                                    : QSerialPort::Data8);
    sp->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    sp->setFlowControl(QSerialPort::NoFlowControl);
    return 0;
}

int CloseCom(int port)
{
    if (!validPort(port))
        return kBadPort;
    dropPort(port);
    return 0;
}

int FlushInQ(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    sp->clear(QSerialPort::Input);
    sp->readAll(); // whatever Qt already took from the device
    return 0;
}

int FlushOutQ(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    sp->clear(QSerialPort::Output);
    return 0;
}

int InstallComCallback(int port, int eventMask, int, int, ComCallback callback, void* callbackData)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    PortRec& rec = g_ports[port];
    rec.callback = callback;
    rec.callbackData = callbackData;
    rec.eventMask = eventMask;
    if (callback && sp->bytesAvailable() > 0)
        onReadyRead(port);
    return 0;
}

int GetInQLen(int port)
{
    QSerialPort* sp = openPort(port);
    return sp ? static_cast<int>(sp->bytesAvailable() + bytesInDevice(sp)) : kPortNotOpen;
}

int SetComTime(int port, double seconds)
{
    if (!validPort(port))
        return kBadPort;
    g_ports[port].timeout = seconds < 0 ? 0 : seconds;
    return 0;
}

int ComRdTerm(int port, char* buffer, int maxCount, int terminator)
{
    if (!openPort(port))
        return kPortNotOpen;
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = static_cast<qint64>(g_ports[port].timeout * 1000.0);
    int stored = 0;
    while (stored < maxCount) {
        QSerialPort* sp = openPort(port); // the device may vanish while we wait
        if (!sp)
            break;
        char c = 0;
        if (sp->bytesAvailable() > 0 && sp->getChar(&c)) {
            if (static_cast<unsigned char>(c) == static_cast<unsigned char>(terminator))
                return stored;
            buffer[stored++] = c;
            continue;
        }
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 && bytesInDevice(sp) <= 0)
            break;
        // Blocks only this read, without running other handlers: the rest
        // of a line at 9600 baud is a few milliseconds away.
        sp->waitForReadyRead(static_cast<int>(left > 0 ? left : 0));
    }
    return stored;
}

int GetComStat(int port)
{
    if (!validPort(port))
        return kBadPort;
    return openPort(port) ? 0 : kPortNotOpen;
}

int ComWrt(int port, const char* bytes, int count)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    const qint64 n = sp->write(bytes, count);
    sp->flush(); // to the device now, not at the next turn of the event loop
    return static_cast<int>(n);
}

} // namespace rt
