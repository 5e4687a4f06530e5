#include "exchange/result.h"

#include "records/clock_offset.h"
#include "records/store.h"
#include "rt/serial.h"

ExchangeResult lastExchange;

namespace {
bool quitPressed = false;
}

void beginExchangeResult(int port, bool download)
{
    lastExchange = ExchangeResult{};
    lastExchange.port = port;
    lastExchange.download = download;
    quitPressed = false;
}

void noteQuit() { quitPressed = true; }

bool quitNoted() { return quitPressed; }

std::string withClockSentence(const std::string& status)
{
    const std::string clock = clockOffsetSentence(lastExchange.clock);
    return clock.empty() ? status : status + " " + clock;
}

const char* downloadStatusText(const ExchangeResult& result)
{
    switch (result.end) {
    case ExchangeEnd::Complete: return "Download OK!";
    case ExchangeEnd::DamagedLine: return "Download failed! The logger sent a damaged line.";
    case ExchangeEnd::LineClosed: return "Download failed! The logger's line was closed.";
    default: return "Download failed!";
    }
}

std::string portsTriedText(const ExchangeResult& result)
{
    std::string text;
    for (int port = 1; port <= 16; ++port)
        if (result.portsTried & (1u << port))
            text += (text.empty() ? "COM" : ", COM") + std::to_string(port) + " (" + rt::portDevice(port) + ")";
    return text;
}

std::string downloadEndReport(const ExchangeResult& result)
{
    const std::string counts =
        std::to_string(result.pointsReceived) + " of " + std::to_string(result.pointsExpected) + " points";
    std::string failed = "Download failed! ";
    switch (result.end) {
    case ExchangeEnd::Complete: return "Download OK! " + counts + ".";
    case ExchangeEnd::LineClosed: return failed + "The logger's line was closed after " + counts + ".";
    case ExchangeEnd::DamagedLine:
        return failed + "The logger sent a damaged line at point " + std::to_string(result.damagedPoint) + "; " +
               counts + " kept.";
    case ExchangeEnd::Stopped: return failed + "Stopped by Quit after " + counts + ".";
    case ExchangeEnd::Incomplete:
        return failed + "The logger's record count does not match its points: " + counts + " received.";
    case ExchangeEnd::StoreFull:
        return failed + "The logger sent more than the " + std::to_string(kMaxPoints) + " points a set holds.";
    case ExchangeEnd::TimedOut: return failed + "The logger stopped sending after " + counts + ".";
    default: return failed;
    }
}
