#include "platform/systemcodepage.h"

#include <windows.h>

namespace platform {

unsigned systemCodePage() {
    return GetACP();
}

} // namespace platform
