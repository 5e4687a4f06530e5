// The exchange's state word and clocks, on their own so that the parser can
// see whether a download is running and set the clocks for the answer it
// took, without reaching into the exchange.
#pragma once

// The state word: the phase in bits 8..11, the step within it in the low byte.
constexpr int kPhaseMask = 0xF00;
constexpr int kStateIdle = 0x100;          // no exchange, settings panel closed
constexpr int kStateConnect = 0x200;       // connect: asking the logger's identity (I)
constexpr int kStateConnectParams = 0x201; // connect: asking its parameters (M)
constexpr int kStateDownload = 0x300;      // download: D sent, record lines arriving
constexpr int kStateSettingsOpen = 0x400;  // settings panel open, no exchange
constexpr int kStateSetting = 0x401;       // a setting exchange (J, C or S) running

extern int wState;
extern unsigned int genTimer;     // time-out clock; the exchange fails at 100
extern int sendCmdTimer;          // ticks until the command in flight is repeated
extern unsigned int tick100msCnt; // counts every tick

// No exchange, settings panel closed, every clock at 0: the exchange as the
// program starts.
void resetStateWord();
