// Any text through every expression evaluator and term chain, on the recording platform, in a sandbox folder.
#include "fuzzrun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0; // an expression is one statement's part
    fuzz::EvaluateEverywhere(fuzz::ScriptText(data, size));
    return 0;
}
