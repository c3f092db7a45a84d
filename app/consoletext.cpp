#include "consoletext.h"

#include "platform/startingconsole.h"
#include "runtime/localcodec.h"

#include <iostream>
#include <string>

void WriteConsoleText(FILE* stream, const QString& text) {
    const auto which = stream == stderr ? platform::ConsoleStream::Error : platform::ConsoleStream::Output;
    if (platform::writeConsoleWindow(which, text.toUtf8().toStdString())) return;
    const QByteArray bytes = platform::redirectedStreamsAreUtf8() ? text.toUtf8() : ToLocal8Bit(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

bool ReadConsoleLine(QString& line) {
    std::string bytes;
    bool ended = false;
    if (platform::readConsoleWindowLine(bytes, ended)) {
        if (ended) return false;
        line = QString::fromStdString(bytes);
        return true;
    }
    if (!std::getline(std::cin, bytes)) return false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    const QByteArray raw = QByteArray::fromStdString(bytes);
    line = platform::redirectedStreamsAreUtf8() ? QString::fromUtf8(raw) : FromLocal8Bit(raw);
    return true;
}
