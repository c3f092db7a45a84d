// The code page the system's own programs write text files in, for the program's default local code page.
#pragma once

namespace platform {

// Windows: the ANSI code page (936 on Chinese systems, 1252 on Western European ones, 65001 where UTF-8 is the
// system's choice). 0 where the system has none and text files are UTF-8 by convention (Linux).
unsigned systemCodePage();

} // namespace platform
