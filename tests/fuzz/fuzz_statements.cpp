// Whole scripts through preparation and the statement table, on the recording platform, in a sandbox folder.
#include "fuzzrun.h"
#include "runtime/scriptfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxScriptFileBytes) return 0; // larger than any script file the program reads
    fuzz::RunScript(fuzz::ScriptText(data, size));
    return 0;
}
