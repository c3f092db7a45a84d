// Where the program and its user's files are, and the directory search behind the existence test.
#pragma once

#include "platform/service.h"

#include <string>

namespace platform {

class Folders {
public:
    static constexpr Service kService = Service::Folders;
    virtual ~Folders() = default;
    // A directory search: true when the path, which may hold the wildcards * and ?, names at least one
    // existing entry. False for an empty path.
    virtual bool pathExists(const std::string& pathPattern) = 0;
    // Absolute path of the running executable; empty when the system cannot tell.
    virtual std::string executablePath() = 0;
    // The user's private folder for files that last as long as the session (the instance lock, hand-over
    // files); empty when there is none.
    virtual std::string runtimeFolder() = 0;
    // The user's folder for the program's files when the executable's own folder cannot be written.
    virtual std::string dataFolder() = 0;
};

} // namespace platform
