#include "link/serial_port.h"

// Not built yet: the issue that owns this unit fills it in.
int portNo = 0;
int prePortNo = 0;
int baudRate = 9600;
int parity = 0;
int dataBits = 8;
int stopBits = 1;
unsigned char arrCOMPortAvail[17] = {};
int arrCOMPortMenuItem[17] = {};
char rxBuf[1025] = {};
int rxLen = 0;
void openCMPort(int) {  }
void check_COMPort_available(int) {  }
void COMPortSelectCallBack(int, int, void*, int) {  }
void txCommand(const char*, int) {  }
void COMPortRxCallBack(int, int, void*) {  }
