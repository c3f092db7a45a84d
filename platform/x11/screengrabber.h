// Screen grabs of the root window on the script thread's own connection: shared memory (MIT-SHM) when
// the server offers it, plain GetImage otherwise, into 32-bit 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::x11 {

class ScriptConnection;

enum class GrabResult { Ok, NoDisplay, Failed };

class ScreenGrabber {
public:
    explicit ScreenGrabber(ScriptConnection& connection);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The rectangle (x, y, width, height) of the screen, row by row: width * height pixels with alpha 255,
    // and 0 where the rectangle lies outside the screen. An empty rectangle gives no pixels.
    GrabResult grab(int x, int y, int width, int height, std::vector<std::uint32_t>& pixels);

private:
    struct SharedSegment;
    ScriptConnection& connection_;
    SharedSegment* segment_ = nullptr; // null until the first grab; kept for the next ones
    bool sharedMemoryFailed_ = false;  // the server cannot reach our segments: GetImage from then on
};

} // namespace platform::x11
