// The local 8-bit code page: one process-wide codec for script files, settings, CSV files, paths and
// byte-level rules, chosen once: the one RENDAVOXIL_CODEPAGE names, else the system's ANSI code page on
// Windows (what its editors and spreadsheets write there) and UTF-8 on Linux. With UTF-8, text that is not
// valid UTF-8 is read as GBK, so files made on Chinese Windows systems open correctly.
#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

QTextCodec* LocalCodec();
QString FromLocal8Bit(const QByteArray& bytes);
// The same, telling which codec read the bytes (the local one, or GBK for UTF-8 that is not valid), so
// that a file can be written back as it was read.
QString FromLocal8Bit(const QByteArray& bytes, QTextCodec*& readWith);
QByteArray ToLocal8Bit(const QString& text);

// Why RENDAVOXIL_CODEPAGE cannot serve as the local code page (a name no codec has, or a code page that
// does not keep ASCII as it is, like UTF-16 and UTF-32); empty when it can or when it is not set.
QString LocalCodecProblem();
