#include <string>

#include "fuzz_targets.h"
#include "link/logger_settings.h"

int fuzzLoggerId(const std::uint8_t* data, std::size_t size)
{
    // The field hands over a C string: the text ends at the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string id = text.substr(0, text.find('\0'));
    bool expected = id.size() <= 11;
    for (const char c : id)
        expected = expected && c > ' ' && c < 0x7F;
    fuzzCheck((loggerIdValid(id.c_str()) != 0) == expected, "logger ID accepted or refused against its rule");
    return 0;
}
