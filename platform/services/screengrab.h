// The screen's pixels: its size and a rectangle of it as a 32-bit picture.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <cstdint>
#include <vector>

namespace platform {

// A 32-bit 0xAARRGGBB picture, row by row from the top-left corner.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class ScreenGrab {
public:
    static constexpr Service kService = Service::ScreenGrab;
    virtual ~ScreenGrab() = default;
    virtual Result screenSize(int& width, int& height) = 0;
    // The rectangle's pixels with alpha 255, and 0 where it lies outside the screen; callable from the script
    // thread. Failed, with an empty image, when the rectangle is too large for one 32-bit image (2 GiB).
    virtual Result grabScreen(int x, int y, int width, int height, Image& out) = 0;
};

} // namespace platform
