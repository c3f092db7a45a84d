// Screen size and screen grabs: BitBlt from the screen's device context into a 32-bit picture.
// Callable from any thread.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

// The primary screen, whose top-left corner is (0, 0).
Status primaryScreenSize(int& width, int& height);

// The rectangle at full size: what lies outside every screen (the virtual screen) comes out as zero pixels,
// what lies on it is opaque. A rectangle without area gives an empty picture; one too large for a 32-bit
// image (2 GiB) is Failed, with an empty picture.
Status grabScreenRect(int x, int y, int width, int height, Image& out);

} // namespace platform::win32
