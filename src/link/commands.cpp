#include "link/commands.h"

// Not built yet: the issue that owns this unit fills it in.
char txBuf[32] = {};
char sendCmdChar = 0;
char ackCmdChar = 0;
char lpSetId[12] = "TV-316";
int lpSampleRate = 2;
int rtcValue = 0;
void sendCommand(char) {  }
