// The timer-driven exchange with the logger: connect, download and settings,
// with repeats every 5 ticks and time-outs.
#pragma once

#include "exchange/state_word.h"

extern const char* const arrConnect[4];

int timeTickCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
