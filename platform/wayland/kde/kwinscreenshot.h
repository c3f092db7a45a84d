// Screen grabs on KDE through KWin's screenshot interface (org.kde.KWin.ScreenShot2, CaptureArea): KWin writes
// the rectangle's pixels into a pipe and says their size and format in its reply. The interface comes from a
// KWin effect that needs OpenGL compositing: a KWin that composites with QPainter (no GPU) has none, and the
// grab then says so instead of answering with a black picture.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <string>

namespace platform::wayland::kde {

// The rectangle that holds every screen, in KWin's coordinates; false when it is not known.
using ScreenArea = std::function<bool(int& x, int& y, int& width, int& height)>;

// Whether KWin offers the screenshot interface; when not, why, in words for the user.
bool ScreenShotOffered(std::string& why);

class KWinScreenShot final : public ScreenGrab {
public:
    KWinScreenShot(ScreenArea area, const std::string& desktop);

    Result screenSize(int& width, int& height) override;
    Result grabScreen(int x, int y, int width, int height, Image& out) override;

private:
    Result capture(int x, int y, int width, int height, Image& part);

    ScreenArea area_;
    std::string desktop_;
};

} // namespace platform::wayland::kde
