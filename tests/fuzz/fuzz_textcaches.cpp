// Any text through the evaluators with the run's text caches and without them: both give the same values,
// line errors and variables.
#include "fuzzrun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 512) return 0; // one expression; longer texts only repeat its parts, slowly
    fuzz::EvaluateBothWays(fuzz::ScriptText(data, size));
    return 0;
}
