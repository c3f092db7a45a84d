// What a file's name shares with the file itself, for code that replaces a file by a new one of the same name:
// plain C++, one implementation for each system.
#pragma once

#include <string>

namespace platform {

// True when replacing the regular file at path by a new file of that name would lose something that rewriting
// it in place keeps: another name of it (a hard link), or its owner or group, which a new file that this process
// makes beside it would not have. False for a missing file, something other than a file, and when it cannot be
// told.
bool replacementLosesFileIdentity(const std::string& path);

} // namespace platform
