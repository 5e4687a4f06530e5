#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

void fuzzCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
