// Text at the edge of the Win32 W functions: the platform layer's texts and paths are UTF-8, Windows names are
// UTF-16. Incoming bytes that are not valid UTF-8 are read in the ANSI code page.
#pragma once

#include <string>

namespace platform::win32 {

// UTF-8 to UTF-16; text that is not valid UTF-8 is converted from the ANSI code page instead.
std::wstring widen(const std::string& text);

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& text);

} // namespace platform::win32
