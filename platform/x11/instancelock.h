// One window instance per user: a lock file in the user's runtime folder names the process that holds it.
// Only window starts take it, so script runs of the same program are never seen or ended by it.
#pragma once

#include <string>

namespace platform::x11 {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock file in folder, ending the instance that holds it first. 1 when one was ended, 0 when
    // there was none, -1 when the lock could not be taken. The lock is held until this object goes.
    int claim(const std::string& folder);

private:
    int fd_ = -1;
};

} // namespace platform::x11
