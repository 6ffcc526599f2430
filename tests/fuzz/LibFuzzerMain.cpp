// One libFuzzer program per reader: VANTRO_FUZZ_TARGET names the target of FuzzTargets.h.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::VANTRO_FUZZ_TARGET(data, size);
}
