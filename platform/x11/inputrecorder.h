// The user's buttons and keys on the whole X display through the RECORD extension: a data connection that a
// thread of its own blocks on, and a control connection that starts and ends the recording.
#pragma once

#include "platform/platform.h"

#include <mutex>
#include <thread>

struct _XDisplay;

namespace platform::x11 {

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    Status start(InputEventHandler handler);
    Status stop();

    // Called by the extension's callback on the recording thread.
    void deliver(int type, int detail, int rootX, int rootY, unsigned long serverTime);

private:
    std::mutex mutex_; // guards start and stop
    _XDisplay* control_ = nullptr;
    _XDisplay* data_ = nullptr;
    unsigned long context_ = 0;
    std::thread thread_;
    InputEventHandler handler_;
    int virtualKeys_[256] = {}; // by X key code, read once at the start (the data thread has no free display)
};

} // namespace platform::x11
