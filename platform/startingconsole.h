// The terminal a program was started from, for a console run, help or a message meant for the terminal.
#pragma once

namespace platform {

// A program of the window kind started from a console (Windows) gets no standard streams: the ones that are not
// redirected are connected to the console it was started from, when there is one. Nothing to do elsewhere.
void useStartingConsole();

} // namespace platform
