// Text to and from the terminal: a console run's output, errors and questions, help and start-up messages.
#pragma once

#include <QString>
#include <cstdio>

// Writes text to stdout or stderr as the stream takes it: a console window gets characters, a redirected
// stream or a terminal gets bytes (see platform::redirectedStreamsAreUtf8).
void WriteConsoleText(FILE* stream, const QString& text);

enum class ConsoleAnswer { Line, End, TooLong };

// Reads one line of standard input, without its line end. End when the input ended before anything was read;
// TooLong for a line longer than a text may be, which is not read on (standard input may be endless, /dev/zero
// say).
ConsoleAnswer ReadConsoleLine(QString& line);
