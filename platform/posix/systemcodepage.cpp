#include "platform/systemcodepage.h"

namespace platform {

unsigned systemCodePage() {
    return 0;
}

} // namespace platform
