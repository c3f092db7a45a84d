// The local 8-bit code page: one process-wide codec for script files, settings, CSV files, paths and
// byte-level rules. UTF-8 on Linux unless RENDAVOXIL_CODEPAGE names another; UTF-8 text that is not
// valid is read as GBK, so files made on Chinese Windows systems open correctly.
#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

QTextCodec* LocalCodec();
QString FromLocal8Bit(const QByteArray& bytes);
QByteArray ToLocal8Bit(const QString& text);
