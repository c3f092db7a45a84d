// Synthesised pointer and key input for the whole desktop: SetCursorPos and SendInput, as a user's mouse
// and keyboard would give it, to whatever window has the focus. Callable from any thread.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

Status setPointerPosition(int x, int y);
Status readPointerPosition(int& x, int& y);
Status sendMouseButton(MouseButton button, bool down);
// Failed for a code outside 1-254 or when the system refuses the input (a higher-privileged window has the focus).
Status sendKey(int virtualKey, bool down);

} // namespace platform::win32
