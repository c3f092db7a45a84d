// Opening an address or a file with the user's default application through xdg-open.
#pragma once

#include <string>

namespace platform::x11 {

// True when the opener took the target: it ended successfully, or it is still running the application
// after a short while. False when there is no opener or it failed.
bool openWithDesktop(const std::string& target);

} // namespace platform::x11
