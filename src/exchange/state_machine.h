// The timer-driven exchange with the logger: connect, download and settings,
// with repeats every 5 ticks and time-outs.
#pragma once

extern int wState;                 // phase in bits 8..11, step in the low byte
extern unsigned int genTimer;      // time-out clock; the exchange fails at 100
extern int sendCmdTimer;           // ticks until the command in flight is repeated
extern unsigned int tick100msCnt;  // counts every tick
extern const char* const arrConnect[4];

int timeTickCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
