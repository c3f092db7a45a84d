// Reading and writing script files, the one way for the window, the console, hotkeys and #insert: only a
// regular file is opened, text is read in the code page of text files (runtime/textfilecodec.h), and a file
// is written back in the code page it was read in.
#pragma once

#include <QString>

class QTextCodec;

// Largest script text read from a file to run it, in bytes.
constexpr int kMaxScriptFileBytes = 40959;

// Reads at most maxBytes bytes (all of them when maxBytes is negative), up to the first zero byte, decoded
// as text files are; readWith, when given, learns the codec that read them. False (and an empty
// text) when path is not a regular file that can be opened: a folder, a FIFO or a device is never opened.
bool ReadScriptFile(const QString& path, QString& text, int maxBytes = kMaxScriptFileBytes,
                    QTextCodec** readWith = nullptr);

// Writes text trimmed, with CR LF line ends, in codec (the local code page when null), or in UTF-8 when that
// cannot hold every character; replaces the file whole or not at all, and UTF-8 keeps the byte order mark the
// file starts with. writtenWith, when given, learns the codec. False when it could not be written.
bool WriteScriptFile(const QString& path, const QString& text, QTextCodec* codec = nullptr,
                     QTextCodec** writtenWith = nullptr);
