// The code page of a whole text file that a user brings: a script (the editor, file and console runs, hotkeys,
// #insert, the file run at start) or a CSV table. Editors on current Windows save UTF-8 whatever the system's
// code page, so where the local code page is not UTF-8, a file that starts with the UTF-8 byte order mark, or
// that holds bytes of 0x80 and above and is valid UTF-8 as a whole, is read as UTF-8, and any other file in the
// local code page. Where the local code page is UTF-8, a file that is not valid UTF-8 is read as GBK.
#pragma once

#include "runtime/localcodec.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The codec the bytes of a file are read with. A character cut off at the end (a file read up to a byte limit)
// does not make UTF-8 invalid.
QTextCodec* TextFileCodecOf(const QByteArray& bytes, QTextCodec* local = LocalCodec());

// The text of the file's bytes, without a UTF-8 byte order mark; readWith learns the codec.
QString FromTextFile(const QByteArray& bytes, QTextCodec*& readWith, QTextCodec* local = LocalCodec());

// The codec a text is written to a file in: codec when it holds every character of the text, else UTF-8, so
// that nothing typed is lost.
QTextCodec* TextFileCodecFor(const QString& text, QTextCodec* codec);
