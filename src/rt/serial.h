// Serial ports by number 1..16. On Linux a port number maps to a device path
// (a fixed default table, overridable per port from the settings file); this
// is also how tests and the logger simulator reach the program: through a
// real pseudo-terminal.
#pragma once

#include <string>

namespace rt {

// Default device of a port number, and the override that replaces it.
std::string portDevice(int port);
void setPortDevice(int port, const std::string& device); // empty restores the default

// Opens the port with the line settings and queue sizes; negative on failure.
// An empty device name selects the port's device from the table above.
// GetComOpenResult tells afterwards why an opening failed.
int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits, int stopBits,
                  int inputQueueSize, int outputQueueSize);
int CloseCom(int port);

// What the last OpenComConfig of a port found, as far as the user can act on
// it: no such device, a device the user may not open (the system refused it
// for lack of permission), or a device that failed otherwise (no hardware
// behind it, in use by another program).
enum ComOpenResult { COM_OPEN_OK = 0, COM_OPEN_NO_DEVICE, COM_OPEN_NO_PERMISSION, COM_OPEN_FAILED };
ComOpenResult GetComOpenResult(int port);

// The group that owns a device file (on Debian "dialout" for serial ports):
// membership of it gives access. Its number when it has no name, empty when
// the device cannot be looked at.
std::string deviceGroup(const std::string& device);
// The user that owns a device file: its name, its number when it has none,
// empty when the device cannot be looked at.
std::string deviceOwner(const std::string& device);
int FlushInQ(int port);
int FlushOutQ(int port);

// Receive notification, delivered on the event thread, never while another
// handler is running. It comes when bytes have arrived, and again when the
// read time-out of a line that stopped arriving has run out.
using ComCallback = void (*)(int port, int eventMask, void* callbackData);

// The event of the notification that comes once when the device behind an
// open port hung up or went away, after every whole line it sent before has
// been handed over: the port is closed by then. The handler hears of it
// whatever events it asked for.
constexpr int COM_EVENT_LINE_GONE = 0x100000;
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter, ComCallback callback,
                       void* callbackData);

int GetInQLen(int port);                  // bytes waiting; negative when the port is not open
int SetComTime(int port, double seconds); // time-out of the following reads

// ComRdTerm's result while a line has not all arrived and its time-out has
// not run out yet: the bytes stay queued, and the receive notification comes
// again with the rest or when the time-out runs out.
constexpr int kComRdPending = -4;

// Reads what has arrived, never waiting: up to the terminator (consumed, not
// stored), `maxCount` bytes, or the whole line once its time-out, counted
// from the line's first byte, has run out. Returns the number of bytes
// stored, kComRdPending, or another negative value when the port is not open.
int ComRdTerm(int port, char* buffer, int maxCount, int terminator);
int GetComStat(int port); // negative when not open or failed
int ComWrt(int port, const char* bytes, int count);

// What the run-time saw of the device behind a port number since the program
// started: bytes the program read from it, notifications of its read side
// (data or error), errors it cleared because the device was still there, and
// closings because it was gone.
struct ComCounters {
    long bytesRead = 0;
    long notifications = 0;
    long transientErrors = 0;
    long hangUps = 0;
};
ComCounters comCounters(int port);

// Test seam: the port's read notifier fires while there is nothing to read,
// as it does now and then on a busy machine; the serial library then reports
// a resource error. False, with nothing done, when the port is not open, not
// listening, or bytes wait in the device.
bool provokeEmptyReadNotification(int port);

} // namespace rt
