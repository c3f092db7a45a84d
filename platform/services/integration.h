// The program tied into the desktop: started at logon, opening ".rvx" files, and the notification area kept
// clean after an instance was replaced.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <string>

namespace platform {

class Integration {
public:
    static constexpr Service kService = Service::Integration;
    virtual ~Integration() = default;
    // Start the program with "-autorun" at logon (or stop doing so). NotAvailable, with nothing changed and the
    // reason given, when the desktop cannot record the program path.
    virtual Result setAutostart(bool enabled, const std::string& programPath) = 0;
    // Open ".rvx" files with the program (or hand them back to the text editor). NotAvailable as above.
    virtual Result setFileAssociation(bool enabled, const std::string& programPath) = 0;
    // Drops stale notification-area icons after an instance was replaced; returns how many, 0 when there is
    // nothing to sweep.
    virtual int refreshTrayArea() = 0;
    // Installs and switches on what this desktop needs inside its shell for some of the services (GNOME Shell:
    // the program's extension), from the files beside the executable when the system has none; report says
    // what was done and what the user has to do next (UTF-8). NotAvailable where the desktop needs nothing.
    virtual Result enableShellExtension(const std::string& executablePath, std::string& report) {
        (void)executablePath;
        report.clear();
        return Result::unavailable(std::string());
    }
};

} // namespace platform
