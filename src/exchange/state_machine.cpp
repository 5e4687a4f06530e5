#include "exchange/state_machine.h"

// Not built yet: the issue that owns this unit fills it in.
int wState = 0x100;
unsigned int genTimer = 0;
int sendCmdTimer = 0;
unsigned int tick100msCnt = 0;
int timeTickCallBack(int, int, int, void*, int, int) { return 0; }
