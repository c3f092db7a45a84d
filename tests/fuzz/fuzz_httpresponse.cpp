// The HTTP response reader on any bytes, delivered in pieces of any size: the result and the body are what a
// plain reading of the whole response gives.
#include "builtins/text/httpclient.h"
#include "fuzzrun.h"

#include <QList>
#include <cstdlib>
#include <cstring>

namespace {

struct Expected {
    int result = http::kNot200;
    QByteArray body;
    bool bodyKnown = false; // false when a zero byte in the body makes it depend on the pieces
};

// The head runs to the first line feed that ends a line of nothing but CR (or to the end); it passes when
// "200" stands before its last line feed. Content-Length, in the first line that names it, bounds the body.
Expected plainReading(const QByteArray& stream, qint64 maxBody) {
    Expected expected;
    int headEnd = stream.size();
    int lineStart = 0;
    for (int i = 0; i < stream.size(); ++i) {
        if (stream[i] != '\n') continue;
        const QByteArray line = stream.mid(lineStart, i - lineStart);
        lineStart = i + 1;
        if (line.count('\r') == line.size()) {
            headEnd = i + 1;
            break;
        }
    }
    const QByteArray head = stream.left(headEnd);
    const int lastLineFeed = head.lastIndexOf('\n');
    if (head.size() > http::kMaxHeadBytes) {
        expected.result = http::kHeadTooLong;
        return expected;
    }
    if (lastLineFeed < 0 || !head.left(lastLineFeed + 1).contains("200")) return expected;
    expected.result = http::kOk;
    qint64 length = -1;
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        bool number = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&number);
        length = number && value >= 0 ? value : -1;
        break;
    }
    QByteArray body = stream.mid(headEnd);
    if (length >= 0 && length < body.size()) body.truncate(static_cast<int>(length));
    expected.bodyKnown = !body.contains('\0');
    expected.body = body;
    if (expected.bodyKnown && body.size() > maxBody) expected.result = http::kTooLong;
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader input(data, size);
    const int pieces = input.number(1, 2048); // the most bytes one read delivers
    const bool stopAtEnd = input.byte() & 1;  // the connection ends, or the wait for more is given up
    const qint64 maxBody = input.byte() == 0 ? input.number(0, 64) : qint64(1) << 40;
    const QByteArray stream = input.rest();
    int at = 0;
    const http::ByteSource source = [&](char* into, int want) {
        if (at >= stream.size()) return stopAtEnd ? -1 : 0;
        const int n = std::min({want, pieces, stream.size() - at});
        std::memcpy(into, stream.constData() + at, static_cast<size_t>(n));
        at += n;
        return n;
    };
    QByteArray response;
    const int result = http::ReadResponse(source, response, maxBody);
    if (response.contains('\0')) std::abort();
    const Expected expected = plainReading(stream, maxBody);
    // A body cut at zero bytes may pass the limit or not, depending on the pieces; and a reader that gives up
    // waiting stops any response whose end was not announced.
    const bool tooLongUnseen = result == http::kTooLong && !expected.bodyKnown;
    if (result != expected.result && !tooLongUnseen && !(stopAtEnd && result == http::kStopped)) std::abort();
    if (result == http::kOk && expected.bodyKnown && response != expected.body) std::abort();
    if (result != http::kOk && result != http::kStopped && result != http::kTooLong && !response.isEmpty())
        std::abort();
    return 0;
}
