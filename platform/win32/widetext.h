// Text at the edge of the Win32 W functions: the platform layer's texts are UTF-8 and its paths are in the ANSI
// code page; Windows names are UTF-16. Incoming bytes that are not valid UTF-8 are read in the ANSI code page.
#pragma once

#include <string>

namespace platform::win32 {

// UTF-8 to UTF-16; text that is not valid UTF-8 is converted from the ANSI code page instead.
std::wstring widen(const std::string& text);

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& text);

// UTF-16 to the ANSI code page, the system's encoding of file names in 8-bit strings. Empty when the text
// holds a character that the code page cannot write.
std::string toSystemCodePage(const std::wstring& text);

} // namespace platform::win32
