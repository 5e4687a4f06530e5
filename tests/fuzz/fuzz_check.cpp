#include <cstdio>
#include <cstdlib>

#include <cstring>

#include "fuzz_targets.h"
#include "link/answer_fields.h"

std::size_t takeWireLine(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < size && n < 1024 && data[at + n] != '\r')
        ++n;
    std::memcpy(rxBuf, data + at, n);
    rxBuf[n] = '\0';
    rxLen = static_cast<int>(n);
    return at + n + (at + n < size && data[at + n] == '\r' ? 1 : 0);
}

void fuzzCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
