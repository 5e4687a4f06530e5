#include <string>

#include "fuzz_targets.h"
#include "link/logger_settings.h"

int fuzzLoggerId(const std::uint8_t* data, std::size_t size)
{
    // The whole text counts, a NUL inside it too: it is refused, never cut.
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool expected = !text.empty() && text.size() <= 11;
    for (const char c : text)
        expected = expected && c > ' ' && c < 0x7F;
    fuzzCheck((loggerIdValid(text) != 0) == expected, "logger ID accepted or refused against its rule");
    return 0;
}
