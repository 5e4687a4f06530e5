// libFuzzer's entry point for one target, named by TALVERION_FUZZ_TARGET when
// the fuzz build compiles this file for that target.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return TALVERION_FUZZ_TARGET(data, size);
}
