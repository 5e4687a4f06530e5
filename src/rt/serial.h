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
int OpenComConfig(int port, const std::string& deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int port);
int FlushInQ(int port);
int FlushOutQ(int port);

// Receive notification, delivered on the event thread, never while another
// handler is running.
using ComCallback = void (*)(int port, int eventMask, void* callbackData);
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter, ComCallback callback,
                       void* callbackData);

int GetInQLen(int port);                 // bytes waiting; negative when the port is not open
int SetComTime(int port, double seconds); // time-out of the following reads
// Reads until the terminator (consumed, not stored), `maxCount` bytes or the
// time-out; returns the number of bytes stored, negative on error.
int ComRdTerm(int port, char* buffer, int maxCount, int terminator);
int GetComStat(int port);                 // negative when not open or failed
int ComWrt(int port, const char* bytes, int count);

} // namespace rt
