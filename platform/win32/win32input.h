// Synthesised pointer and key input for the whole desktop: SetCursorPos and SendInput, as a user's mouse
// and keyboard would give it, to whatever window has the focus. Callable from any thread.
#pragma once

#include "platform/platform.h"

#include <string>

namespace platform::win32 {

Status setPointerPosition(int x, int y);
Status readPointerPosition(int& x, int& y);
Status sendMouseButton(MouseButton button, bool down);
// Failed for a code outside 1-254 or when the system refuses the input (a higher-privileged window has the focus).
Status sendKey(int virtualKey, bool down);
// Types the characters (TypedCharacters, no control characters) as Unicode input in one batch: each UTF-16
// unit pressed and released with KEYEVENTF_UNICODE, so that any layout gives it; '\n' as Return, '\t' as Tab.
// Failed when the system takes not all of it.
Status sendText(const std::u32string& characters);

} // namespace platform::win32
