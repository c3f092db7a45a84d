// Text at the edge of the Win32 W functions: the platform layer's strings are UTF-8, Windows names are UTF-16.
// Bytes that are not valid UTF-8 are read in the ANSI code page, so local 8-bit text still finds its files.
#pragma once

#include <string>

namespace platform::win32 {

// UTF-8 to UTF-16; text that is not valid UTF-8 is converted from the ANSI code page instead.
std::wstring widen(const std::string& text);

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& text);

} // namespace platform::win32
