// Opening an address or a file with the user's default application through xdg-open.
#pragma once

#include "platform/result.h"

#include <string>

namespace platform::x11 {

// Ok when the opener took the target: it ended successfully, or it is still running the application after a
// short while. NotAvailable when there is no opener to run, Failed when it ran and could not open the target
// (no application for it).
Result openWithDesktop(const std::string& target);

} // namespace platform::x11
