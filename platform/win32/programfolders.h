// The program's own path, the user's folders for its files, and the console that feeds its input. Paths come
// in UTF-8, so that a name the ANSI code page cannot write survives.
#pragma once

#include "platform/platform.h"

#include <string>

namespace platform::win32 {

std::string executablePath();
// The user's temporary folder: private to the user, emptied from time to time by the system.
std::string runtimeFolder();
// "Rendavoxil" in the user's application-data folder, created when missing.
std::string dataFolder();
// A console, not a file, a pipe or the NUL device.
bool inputIsTerminal();
// Switches the console's echo of typed characters; NotAvailable when input is no console.
Status setConsoleEcho(bool on);
// Connects the standard streams that are missing (a program of the window kind has none unless they are
// redirected) to the console of the process that started this one, when it has one.
void attachStartingConsole();

} // namespace platform::win32
