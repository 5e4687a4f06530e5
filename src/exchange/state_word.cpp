#include "exchange/state_word.h"

int wState = kStateIdle;
unsigned int genTimer = 0;
int sendCmdTimer = 0;
unsigned int tick100msCnt = 0;

void resetStateWord()
{
    wState = kStateIdle;
    genTimer = 0;
    sendCmdTimer = 0;
    tick100msCnt = 0;
}
