// How the program was started: its arguments, and the terminal it was started from, for a console run, help or a
// message meant for the terminal.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The command line's arguments, the program's own name first, in the platform layer's file-name encoding: on
// Windows UTF-8 from the wide-character command line (a name the ANSI code page cannot write survives), elsewhere
// the bytes as given.
std::vector<std::string> processArguments(int argc, char** argv);

// A program of the window kind started from a console (Windows) gets no standard streams: the ones that are not
// redirected are connected to the console it was started from, when there is one. Nothing to do elsewhere.
void useStartingConsole();

enum class ConsoleStream { Output, Error };

// Writes UTF-8 text to a stream that is a console window (Windows), through the wide-character console calls,
// whatever the console's code page. False, with nothing written, when the stream is no console window.
bool writeConsoleWindow(ConsoleStream stream, const std::string& utf8);

// Reads one line typed into a console window (Windows) through the wide-character console calls, as UTF-8 without
// its line end; ended tells that the input ended before a line. False when standard input is no console window.
bool readConsoleWindowLine(std::string& utf8, bool& ended);

// Whether redirected standard streams carry UTF-8: on Windows, where a file or a pipe has no code page of its own;
// elsewhere they carry the script code page, the terminal's.
bool redirectedStreamsAreUtf8();

} // namespace platform
