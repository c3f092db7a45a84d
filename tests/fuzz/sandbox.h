// Keeps fuzzed scripts inside one temporary folder: the process's calls that change files are refused outside
// it (and outside the fuzzer's own corpus and artifact folders), network connections and name lookups fail at
// once, and no program is started.
#pragma once

#include <string>

namespace fuzz {

// Makes a fresh temporary folder the current directory and the only place where files may change; returns
// its path. Called once, before the first input.
std::string EnterSandbox();

// Removes everything the last input left in the folder, except the folder keep, which is only emptied.
void ClearSandbox(const std::string& keep);

} // namespace fuzz
