// Text that a run put on the clipboard outlives the program: when the desktop keeps nothing of a program
// that ends (X11 without a clipboard manager), this program, started again in holder mode, takes the text
// over and holds it until another program takes the clipboard.
#pragma once

#include <QString>

namespace platform {
class Platform;
}

// The argument that starts the holder mode (never shown in the help).
extern const char* const kClipboardHolderArgument;

// Before the program ends: hands the clipboard to a holder when this program owns it and nothing else
// would keep it.
void HandClipboardOver(platform::Platform& desktop);

// The holder mode: argv[2] names a file with the text (UTF-8), which is removed once read.
int RunClipboardHolder(int argc, char** argv);
