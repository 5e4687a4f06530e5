// How the last exchange with the logger ended, as a value: the window writes
// its status line from it and a run without a window its report and exit
// code, so that no one has to read a message text to learn what happened.
#pragma once

#include <string>

#include "records/clock_offset.h"

enum class ExchangeEnd {
    Running,     // an exchange is on its way, or none has run yet
    Connected,   // the logger answered both questions of a connect
    NoAnswer,    // no logger answered on the ports asked (portsTried)
    Complete,    // every point the logger announced has arrived
    Stopped,     // the user pressed Quit
    LineClosed,  // the line hung up or its device went away
    DamagedLine, // the logger sent a damaged record line (damagedPoint)
    Incomplete,  // the lines stopped with points still missing (count not matching)
    StoreFull,   // the logger sent more points than a record set holds
    TimedOut,    // no line came for the time-out
};

struct ExchangeResult {
    ExchangeEnd end = ExchangeEnd::Running;
    bool search = false;     // Auto connect: the ports were searched for the logger
    bool download = false;   // the exchange went on to a download
    int port = 0;            // the port the exchange ended on
    unsigned portsTried = 0; // bit n set: COMn was asked for the logger's identity
    int pointsReceived = 0;
    int pointsExpected = 0; // what the logger announced, in points
    int damagedPoint = 0;   // DamagedLine: the point whose line was damaged, from 1
    // The logger's clock against the PC's, measured when it answered the
    // connect; NotMeasured until then.
    ClockOffset clock;
};

extern ExchangeResult lastExchange;

// A connect (and maybe a download) begins on `port`: the result of the one
// before is forgotten.
void beginExchangeResult(int port, bool download);
// Quit was pressed during the exchange.
void noteQuit();
bool quitNoted();

// The texts the user reads for an end, as the status line shows them.
// "Download failed!" carries its cause only where the window always said it.
const char* downloadStatusText(const ExchangeResult& result);

// A status text followed by the sentence on the logger's clock of the last
// connect when it is far enough off to say: the user reads the status line
// anyway, and the hours of every reading the logger takes are off as much.
std::string withClockSentence(const std::string& status);

// The ports a connect asked, for the user: "COM1 (/dev/ttyS0), COM3
// (/dev/ttyUSB0)"; empty when no port could be opened to ask.
std::string portsTriedText(const ExchangeResult& result);

// One sentence on how a download ended, with its cause and counts, for a
// report that has no status line beside it: "Download failed! The logger's
// line was closed after 20 of 400 points."
std::string downloadEndReport(const ExchangeResult& result);
