// The logger's seven commands, built in its wire form and sent.
#pragma once

extern char txBuf[32];
extern char sendCmdChar; // letter of the command in flight, 0 when none
extern char ackCmdChar;  // letter of the answer awaited
extern char lpSetId[12]; // logger ID to send, at most 11 characters
extern int lpSampleRate; // sample interval to send, seconds
extern int rtcValue;     // clock value of the last clock command

void sendCommand(char letter);

// No command in flight, the default ID and interval to send.
void resetCommands();
