// Any text through the interpreter's evaluators and through the reference evaluators: both give the same
// values, line errors and variables.
#include "fuzzrun.h"

namespace {
constexpr std::size_t kMaxExpressionBytes = 512; // one expression; longer texts only repeat its parts, slowly
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::LimitInputLength(argc, argv, kMaxExpressionBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxExpressionBytes) return 0;
    fuzz::EvaluateWithReference(fuzz::ScriptText(data, size));
    return 0;
}
