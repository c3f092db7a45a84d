// Any text through every expression evaluator and term chain, on the recording platform, in a sandbox folder.
#include "fuzzrun.h"

namespace {
// An expression is one statement's part. Rewriting takes a time that grows with the square of the length,
// so longer texts cost tens of milliseconds for nothing new; very long lines are the statement target's.
constexpr std::size_t kMaxExpressionBytes = 1024;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::LimitInputLength(argc, argv, kMaxExpressionBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxExpressionBytes) return 0;
    fuzz::EvaluateEverywhere(fuzz::ScriptText(data, size));
    return 0;
}
