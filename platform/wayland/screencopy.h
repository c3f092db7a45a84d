// Screen grabs on wlroots compositors: each output the rectangle crosses copies its part into shared memory
// (zwlr_screencopy_manager_v1), in the 32-bit layout the picture code uses.
#pragma once

#include "platform/platform.h"

struct zwlr_screencopy_manager_v1;

namespace platform::wayland {

class Connection;

class ScreenCopy final : public ScreenGrab {
public:
    ScreenCopy(Connection& connection, const std::string& desktop);
    ~ScreenCopy() override;

    Result screenSize(int& width, int& height) override;
    Result grabScreen(int x, int y, int width, int height, Image& out) override;

private:
    Connection& connection_;
    std::string desktop_;
    zwlr_screencopy_manager_v1* manager_ = nullptr;
};

} // namespace platform::wayland
