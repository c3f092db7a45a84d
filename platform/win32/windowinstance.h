// One window instance per user session: a named mutex held by the window instance, and beside it a small shared
// block that names the holder's process. Only window starts claim it, so script runs are never ended by it.
#pragma once

namespace platform::win32 {

class WindowInstance {
public:
    WindowInstance() = default;
    ~WindowInstance();
    WindowInstance(const WindowInstance&) = delete;
    WindowInstance& operator=(const WindowInstance&) = delete;

    // Ends the holder first when it is this same program (the same executable file); 1 when one was ended,
    // 0 when there was none, -1 when the claim could not be made (another program holds the name, or the
    // holder did not end). Held until this object goes or the process ends.
    int claim();

private:
    void* mutex_ = nullptr;
    void* holderBlock_ = nullptr;
    unsigned long* holder_ = nullptr; // the process id in the shared block
};

} // namespace platform::win32
