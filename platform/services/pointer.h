// Where the pointer is on the screen, in screen pixels.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

namespace platform {

class Pointer {
public:
    static constexpr Service kService = Service::Pointer;
    virtual ~Pointer() = default;
    virtual Result pointerPosition(int& x, int& y) = 0;
};

} // namespace platform
