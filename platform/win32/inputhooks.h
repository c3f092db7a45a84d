// The user's buttons and keys on the whole desktop through the low-level hooks WH_MOUSE_LL and WH_KEYBOARD_LL,
// installed on a thread of their own that pumps the messages the hooks need.
#pragma once

#include "platform/platform.h"

#include <mutex>
#include <thread>

namespace platform::win32 {

class InputHooks {
public:
    InputHooks() = default;
    ~InputHooks();
    InputHooks(const InputHooks&) = delete;
    InputHooks& operator=(const InputHooks&) = delete;

    Status start(InputEventHandler handler);
    Status stop();

private:
    std::mutex mutex_;
    std::thread thread_;
    unsigned long threadId_ = 0;
};

} // namespace platform::win32
