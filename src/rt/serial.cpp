#include "rt/serial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "rt/panel.h"

namespace rt {
namespace {

constexpr int kPortNotOpen = -3;
constexpr int kCannotOpen = -2;
constexpr int kBadPort = -1;

// Errors in a row without a byte arriving in between after which a line
// counts as dead even though none of the checks below says so: no notifier
// may fire in a loop for ever.
constexpr int kErrorsWithoutData = 64;

struct PortRec {
    QPointer<QSerialPort> sp;
    std::string device;   // device the port was opened on
    double timeout = 1.0; // seconds, for ComRdTerm
    ComCallback callback = nullptr;
    void* callbackData = nullptr;
    int eventMask = 0;
    bool notifyPending = false; // one notification at a time is queued
    // Bytes taken from the device that the program has not read yet; the
    // line they begin is timed from its first byte.
    QByteArray rx;
    QElapsedTimer lineAge;
    QPointer<QTimer> lineTimer; // calls again when that line's time-out runs out
    long consumed = 0;          // bytes the program has read, to see progress
    int errorsInARow = 0;
    int eventChar = '\r'; // the character that ends a line
    // The device is gone but whole lines it sent before are still to be
    // handed to the program: they are served from rx although the port is
    // closed.
    bool draining = false;
};

std::array<PortRec, 17> g_ports;
std::array<std::string, 17> g_overrides;
std::array<ComCounters, 17> g_counters;
std::array<ComOpenResult, 17> g_openResults{};

bool validPort(int port) { return port >= 1 && port <= 16; }

QSerialPort* openPort(int port)
{
    if (!validPort(port))
        return nullptr;
    QSerialPort* sp = g_ports[port].sp.data();
    return sp && sp->isOpen() ? sp : nullptr;
}

void forgetReceived(PortRec& rec)
{
    rec.rx.clear();
    rec.lineAge.invalidate();
    if (rec.lineTimer)
        rec.lineTimer->stop();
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
    rec.errorsInARow = 0;
    rec.draining = false;
    forgetReceived(rec);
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

// Moves what Qt has read from the device into the port's own queue; true
// when something came. Reading Qt's buffer empty also turns its read
// notifier on again, which Qt turns off after a resource error.
bool takeArrived(PortRec& rec, QSerialPort* sp)
{
    const QByteArray got = sp->readAll();
    if (got.isEmpty())
        return false;
    if (rec.rx.isEmpty())
        rec.lineAge.start();
    rec.rx += got;
    rec.errorsInARow = 0;
    return true;
}

void deliver(int port);

// Data arrived: the program hears of it on the event thread once the running
// handler (if any) has returned, never inside it.
void notify(int port)
{
    PortRec& rec = g_ports[port];
    if (!rec.callback || rec.notifyPending)
        return;
    rec.notifyPending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [port] { runWhenIdle([port] { deliver(port); }); }, Qt::QueuedConnection);
}

void deliver(int port)
{
    PortRec& rec = g_ports[port];
    rec.notifyPending = false;
    QSerialPort* sp = openPort(port);
    if (!rec.callback || !sp)
        return;
    takeArrived(rec, sp);
    if (rec.rx.isEmpty())
        return;
    const long consumedBefore = rec.consumed;
    rec.callback(port, rec.eventMask, rec.callbackData);
    // A handler may take only part of what waits (to let the event loop
    // breathe): it hears again about the rest. One that took nothing is
    // waiting for the rest of a line, which the next bytes or the line's
    // time-out bring; calling it again now would only spin.
    if (openPort(port) && !rec.rx.isEmpty() && rec.consumed != consumedBefore)
        notify(port);
}

// The device has hung up or vanished under an open port: its file is gone,
// the line reports a hang-up or an error, or it is readable with nothing to
// read, which is how a terminal shows the end of its input.
bool deviceGone(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return true;
#ifndef _WIN32
    if (!QFileInfo::exists(QString::fromStdString(g_ports[port].device)))
        return true;
    pollfd pfd{static_cast<int>(sp->handle()), POLLIN, 0};
    if (::poll(&pfd, 1, 0) < 0)
        return errno != EINTR && errno != EAGAIN;
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    int n = 0;
    return (pfd.revents & POLLIN) && ::ioctl(pfd.fd, FIONREAD, &n) == 0 && n == 0;
#else
    // The serial library reports a vanished device as a resource error;
    // other errors leave the port usable.
    return sp->error() == QSerialPort::ResourceError;
#endif
}

// Whatever the device sent before it went away and the kernel still holds:
// a terminal hands out the input that came before a hang-up.
void readRest(PortRec& rec, QSerialPort* sp)
{
#ifndef _WIN32
    char buf[4096];
    for (int rounds = 0; rounds < 64; ++rounds) {
        const ssize_t n = ::read(static_cast<int>(sp->handle()), buf, sizeof buf);
        if (n <= 0)
            break;
        if (rec.rx.isEmpty())
            rec.lineAge.start();
        rec.rx.append(buf, static_cast<qsizetype>(n));
    }
#else
    (void)rec;
    (void)sp;
#endif
}

// Hands the program the whole lines that the device sent before it went
// away, then forgets the port. A handler that reopens the port meanwhile
// ends this at once.
void drainGone(int port)
{
    PortRec& rec = g_ports[port];
    while (rec.draining && rec.callback && !rec.rx.isEmpty()) {
        const long before = rec.consumed;
        rec.callback(port, rec.eventMask, rec.callbackData);
        if (rec.consumed == before)
            break;
    }
    if (rec.draining) {
        const ComCallback callback = rec.callback;
        void* const data = rec.callbackData;
        rec.draining = false;
        rec.callback = nullptr;
        rec.callbackData = nullptr;
        forgetReceived(rec);
        if (callback)
            callback(port, COM_EVENT_LINE_GONE, data);
    }
}

// Tells the program that the line is gone when no line was left to hand
// over; a port opened again meanwhile has a line and hears nothing.
void tellGone(int port, ComCallback callback, void* data)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [port, callback, data] {
            runWhenIdle([port, callback, data] {
                if (!openPort(port) && !g_ports[port].draining)
                    callback(port, COM_EVENT_LINE_GONE, data);
            });
        },
        Qt::QueuedConnection);
}

// The device is gone: the port is closed at once, so that no notifier fires
// again, but the whole lines that arrived before are not lost with it. The
// rest of a line cut by the hang-up never comes and is dropped.
void onDeviceGone(int port)
{
    ++g_counters[port].hangUps;
    PortRec& rec = g_ports[port];
    if (QSerialPort* sp = openPort(port)) {
        takeArrived(rec, sp);
        readRest(rec, sp);
    }
    const qsizetype lastEnd = rec.rx.lastIndexOf(static_cast<char>(rec.eventChar));
    const QByteArray whole = lastEnd >= 0 ? rec.rx.left(lastEnd + 1) : QByteArray();
    const ComCallback callback = rec.callback;
    void* const data = rec.callbackData;
    const int mask = rec.eventMask;
    dropPort(port);
    if (!callback)
        return;
    if (whole.isEmpty()) {
        tellGone(port, callback, data);
        return;
    }
    rec.rx = whole;
    rec.lineAge.start();
    rec.callback = callback;
    rec.callbackData = data;
    rec.eventMask = mask;
    rec.draining = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [port] { runWhenIdle([port] { drainGone(port); }); }, Qt::QueuedConnection);
}

// An error of the port. A device that went away (unplugged adapter, closed
// pseudo-terminal) is closed at once; the next transmission reopens it.
// Anything else is passing: a read notification that finds nothing to read
// (the serial library reports it as a read or resource error, after which it
// stops reading), a spurious read error. The error is cleared and reading
// goes on, with whatever came meanwhile handed on.
void onError(int port, QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    PortRec& rec = g_ports[port];
    QSerialPort* sp = openPort(port);
    if (!sp)
        return;
    ++g_counters[port].notifications;
    if (deviceGone(port) || ++rec.errorsInARow >= kErrorsWithoutData) {
        onDeviceGone(port);
        return;
    }
    ++g_counters[port].transientErrors;
    sp->clearError();
    if (takeArrived(rec, sp))
        notify(port);
}

// Every 50 ms while the port is open: a device that vanished without a word
// is closed, and bytes that Qt holds but did not announce are handed on.
// Reading Qt's buffer also gets its read notifier going again should it ever
// have stayed off.
void watch(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return;
#ifndef _WIN32
    if (deviceGone(port)) {
        onDeviceGone(port);
        return;
    }
#endif
    if (takeArrived(g_ports[port], sp))
        notify(port);
}

void armLineTimer(int port)
{
    PortRec& rec = g_ports[port];
    if (!rec.lineTimer || rec.rx.isEmpty() || !rec.lineAge.isValid())
        return;
    const qint64 left = static_cast<qint64>(rec.timeout * 1000.0) - rec.lineAge.elapsed();
    rec.lineTimer->start(static_cast<int>(std::max<qint64>(left, 0)) + 1);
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

// Why the serial library could not open a device. It reports a refusal of
// the system and a lock file held by another program alike, so the device is
// opened once more without the library: only then does the system's own
// answer show.
ComOpenResult whyNotOpened(const std::string& device, QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::DeviceNotFoundError)
        return COM_OPEN_NO_DEVICE;
#ifndef _WIN32
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return COM_OPEN_FAILED;
    }
    if (errno == EACCES || errno == EPERM)
        return COM_OPEN_NO_PERMISSION;
    return errno == ENOENT ? COM_OPEN_NO_DEVICE : COM_OPEN_FAILED;
#else
    // There a refused port is one that another program holds.
    (void)device;
    return COM_OPEN_FAILED;
#endif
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

int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits, int stopBits, int,
                  int)
{
    if (!validPort(port))
        return kBadPort;
    std::string device = deviceName.empty() ? portDevice(port) : deviceName;
#ifndef _WIN32
    // A relative path ("p1.pty") is a path from the current folder: the
    // serial library would look for a bare name under /dev.
    if (!device.empty() && device.front() != '/')
        device = QFileInfo(QString::fromStdString(device)).absoluteFilePath().toStdString();
#endif
    // Opening an open port starts it afresh: a device that went away and
    // came back under the same name gets a new handle, not the stale one.
    dropPort(port);
    g_openResults[port] = COM_OPEN_NO_DEVICE;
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
        g_openResults[port] = whyNotOpened(device, sp->error());
        delete sp;
        return kCannotOpen;
    }
    g_openResults[port] = COM_OPEN_OK;
    rec.sp = sp;
    rec.device = device;
    forgetReceived(rec);
    QObject::connect(sp, &QSerialPort::readyRead, sp, [port] {
        ++g_counters[port].notifications;
        notify(port);
    });
    QObject::connect(sp, &QSerialPort::errorOccurred, sp, [port](QSerialPort::SerialPortError e) { onError(port, e); });
    rec.lineTimer = new QTimer(sp);
    rec.lineTimer->setSingleShot(true);
    QObject::connect(rec.lineTimer, &QTimer::timeout, sp, [port] { notify(port); });
    auto* watchdog = new QTimer(sp);
    watchdog->setInterval(50);
    QObject::connect(watchdog, &QTimer::timeout, sp, [port] { watch(port); });
    watchdog->start();
    // Only line settings: no flow control and no modem lines, which
    // pseudo-terminals and many adapters refuse.
    sp->setBaudRate(static_cast<qint32>(baudRate));
    sp->setParity(toParity(parity));
    sp->setDataBits(dataBits >= 5 && dataBits <= 8 ? static_cast<QSerialPort::DataBits>(dataBits) : QSerialPort::Data8);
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

ComOpenResult GetComOpenResult(int port) { return validPort(port) ? g_openResults[port] : COM_OPEN_NO_DEVICE; }

std::string deviceGroup(const std::string& device)
{
#ifndef _WIN32
    struct stat st {};
    if (device.empty() || ::stat(device.c_str(), &st) != 0)
        return {};
    // getgrgid_r would need a buffer of unknown size; the program runs on
    // one thread.
    const group* gr = ::getgrgid(st.st_gid);
    return gr && gr->gr_name ? std::string(gr->gr_name) : std::to_string(st.st_gid);
#else
    (void)device;
    return {};
#endif
}

std::string deviceOwner(const std::string& device)
{
#ifndef _WIN32
    struct stat st {};
    if (device.empty() || ::stat(device.c_str(), &st) != 0)
        return {};
    const passwd* pw = ::getpwuid(st.st_uid);
    return pw && pw->pw_name ? std::string(pw->pw_name) : std::to_string(st.st_uid);
#else
    (void)device;
    return {};
#endif
}

int FlushInQ(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    sp->clear(QSerialPort::Input);
    sp->readAll(); // whatever Qt already took from the device
    forgetReceived(g_ports[port]);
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

int InstallComCallback(int port, int eventMask, int, int eventCharacter, ComCallback callback, void* callbackData)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return kPortNotOpen;
    PortRec& rec = g_ports[port];
    rec.eventChar = eventCharacter;
    rec.callback = callback;
    rec.callbackData = callbackData;
    rec.eventMask = eventMask;
    if (callback && (sp->bytesAvailable() > 0 || !rec.rx.isEmpty()))
        notify(port);
    return 0;
}

int GetInQLen(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp)
        return validPort(port) && g_ports[port].draining ? static_cast<int>(g_ports[port].rx.size()) : kPortNotOpen;
    return static_cast<int>(g_ports[port].rx.size() + sp->bytesAvailable() + bytesInDevice(sp));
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
    QSerialPort* sp = openPort(port);
    if (!sp && !(validPort(port) && g_ports[port].draining))
        return kPortNotOpen;
    PortRec& rec = g_ports[port];
    if (sp)
        takeArrived(rec, sp);
    if (maxCount <= 0)
        return 0;
    const qsizetype window = std::min<qsizetype>(rec.rx.size(), maxCount);
    const void* end = std::memchr(rec.rx.constData(), terminator, static_cast<size_t>(window));
    qsizetype stored = 0;
    qsizetype consumed = 0;
    if (end) {
        stored = static_cast<const char*>(end) - rec.rx.constData();
        consumed = stored + 1;
    } else if (rec.rx.size() >= maxCount ||
               (!rec.rx.isEmpty() && rec.lineAge.hasExpired(static_cast<qint64>(rec.timeout * 1000.0)))) {
        // A full buffer, or a line that stopped arriving: what came is
        // handed over as it is.
        stored = consumed = window;
    } else {
        armLineTimer(port);
        return kComRdPending;
    }
    std::memcpy(buffer, rec.rx.constData(), static_cast<size_t>(stored));
    rec.rx.remove(0, consumed);
    rec.consumed += static_cast<long>(consumed);
    g_counters[port].bytesRead += static_cast<long>(consumed);
    if (rec.lineTimer)
        rec.lineTimer->stop();
    // What is left arrived by now; its line is timed from here.
    if (rec.rx.isEmpty())
        rec.lineAge.invalidate();
    else
        rec.lineAge.start();
    return static_cast<int>(stored);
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

ComCounters comCounters(int port) { return validPort(port) ? g_counters[port] : ComCounters{}; }

bool provokeEmptyReadNotification(int port)
{
    QSerialPort* sp = openPort(port);
    if (!sp || bytesInDevice(sp) > 0)
        return false;
    for (QSocketNotifier* n : sp->findChildren<QSocketNotifier*>()) {
        if (n->type() != QSocketNotifier::Read || !n->isEnabled())
            continue;
        // The serial library reports whatever the event loop last left in
        // errno; on a busy machine that is EAGAIN, a resource error.
        errno = EAGAIN;
        QEvent activation(QEvent::SockAct);
        QCoreApplication::sendEvent(n, &activation);
        return true;
    }
    return false;
}

} // namespace rt
