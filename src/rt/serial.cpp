#include "rt/serial.h"

// Not built yet: the logger-link issue fills in the ports over QSerialPort.
namespace rt {
std::string portDevice(int) { return {}; }
void setPortDevice(int, const std::string&) {}
int OpenComConfig(int, const std::string&, long, int, int, int, int, int) { return -1; }
int CloseCom(int) { return 0; }
int FlushInQ(int) { return -1; }
int FlushOutQ(int) { return -1; }
int InstallComCallback(int, int, int, int, ComCallback, void*) { return -1; }
int GetInQLen(int) { return -1; }
int SetComTime(int, double) { return 0; }
int ComRdTerm(int, char*, int, int) { return -1; }
int GetComStat(int) { return -1; }
int ComWrt(int, const char*, int) { return -1; }
} // namespace rt
