/*
 * Carries text between the program and its terminal. Both directions try the console window first
 * and fall back to bytes on the standard streams, encoded as UTF-8 or the local code page.
 */
#include "consoletext.h"

#include "platform/startingconsole.h"
#include "runtime/localcodec.h"
#include "runtime/valuelimits.h"

#include <iostream>
#include <string>

namespace {

// The bytes of one line of a redirected input, without its line feed.
ConsoleAnswer readBytes(std::string& line) {
    line.clear();
    std::streambuf* input = std::cin.rdbuf();
    // any separates an unfinished last line from the end: "abc" without a line feed is a Line, and
    // the next call gives End.
    for (bool any = false;; any = true) {
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) return any ? ConsoleAnswer::Line : ConsoleAnswer::End;
        if (c == '\n') return ConsoleAnswer::Line;
        // Tested after the line feed, so a line of exactly the limit still passes. The limit
        // counts bytes here, UTF-16 units for a window.
        if (static_cast<qint64>(line.size()) >= kMaxTextChars) return ConsoleAnswer::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

} // namespace

void WriteConsoleText(FILE* stream, const QString& text) {
    const auto which = stream == stderr ? platform::ConsoleStream::Error : platform::ConsoleStream::Output;
    if (platform::writeConsoleWindow(which, text.toUtf8().toStdString())) return;
    const QByteArray bytes = platform::redirectedStreamsAreUtf8() ? text.toUtf8() : ToLocal8Bit(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // A question has to be visible before the program waits for its answer.
    std::fflush(stream);
}

ConsoleAnswer ReadConsoleLine(QString& line) {
    std::string bytes;
    bool ended = false;
    if (platform::readConsoleWindowLine(bytes, ended)) {
        if (ended) return ConsoleAnswer::End;
        line = QString::fromStdString(bytes);
        return line.size() > kMaxTextChars ? ConsoleAnswer::TooLong : ConsoleAnswer::Line;
    }
    const ConsoleAnswer got = readBytes(bytes);
    if (got != ConsoleAnswer::Line) return got;
    // A CR LF input leaves "yes\r" here.
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    const QByteArray raw = QByteArray::fromStdString(bytes);
    line = platform::redirectedStreamsAreUtf8() ? QString::fromUtf8(raw) : FromLocal8Bit(raw);
    return got;
}
