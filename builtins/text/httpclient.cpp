#include "httpclient.h"

#include "platform/platform.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <memory>

namespace http {

namespace {

constexpr int kBodyChunkBytes = 1023;

// Runs one step of the connection until it is no longer pending; false when the wait was given up.
template <class Step> bool stepUntilSettled(const Waiter& wait, Step step, platform::NetStep& result) {
    return wait([&] {
        result = step();
        return result != platform::NetStep::Pending;
    });
}

int connectTo(platform::TcpConnection& connection, const Waiter& wait) {
    platform::NetStep step = platform::NetStep::Pending;
    if (!stepUntilSettled(
            wait, [&] { return connection.connect(); }, step))
        return kStopped;
    if (step == platform::NetStep::Done) return kOk;
    return connection.nameNotResolved() ? kNotResolved : kNoConnection;
}

// Sends every byte; a failed send ends the sending (the response, if any, is still read). False when stopped.
bool sendAll(platform::TcpConnection& connection, const QByteArray& bytes, const Waiter& wait) {
    std::size_t sent = 0;
    platform::NetStep step = platform::NetStep::Pending;
    return stepUntilSettled(
        wait, [&] { return connection.send(bytes.constData(), static_cast<std::size_t>(bytes.size()), sent); }, step);
}

// The body length a head announces, or -1. Read so that a server keeping the connection open after the
// body (the request asks for Keep-Alive) does not hold the request until it gives up on the connection.
qint64 announcedLength(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        bool number = false;
        const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&number);
        return number && length >= 0 ? length : -1;
    }
    return -1;
}

// Reads the head a byte at a time. At every line feed the head so far is searched for "200"; an empty
// line (nothing but CR since the last line feed) ends it.
int readHead(const ByteSource& source, QByteArray& head) {
    bool successful = false;
    bool lineHasText = false;
    int searchedTo = 0;
    for (;;) {
        char c = 0;
        const int got = source(&c, 1);
        if (got < 0) return kStopped;
        if (got == 0) break;
        head.append(c);
        if (head.size() > kMaxHeadBytes) return kHeadTooLong;
        if (c == '\n') {
            if (!successful) {
                successful = head.indexOf("200", std::max(0, searchedTo - 2)) >= 0;
                searchedTo = head.size();
            }
            if (!lineHasText) break;
            lineHasText = false;
        } else if (c != '\r') {
            lineHasText = true;
        }
    }
    return successful ? kOk : kNot200;
}

// The body in chunks of up to 1023 bytes, each kept up to its first zero byte.
int readBody(const ByteSource& source, qint64 length, QByteArray& response, qint64 maxBody) {
    char chunk[kBodyChunkBytes];
    qint64 received = 0;
    while (length < 0 || received < length) {
        const int want =
            length < 0 ? kBodyChunkBytes : static_cast<int>(std::min<qint64>(kBodyChunkBytes, length - received));
        const int got = source(chunk, want);
        if (got < 0) return kStopped;
        if (got == 0) break;
        received += got;
        const void* zero = std::memchr(chunk, 0, static_cast<size_t>(got));
        response.append(chunk, zero ? static_cast<int>(static_cast<const char*>(zero) - chunk) : got);
        if (response.size() > maxBody) return kTooLong;
    }
    return kOk;
}

int exchange(platform::Platform& desktop, const QByteArray& host, const QByteArray& request, QByteArray& response,
             const Waiter& wait, qint64 maxBody) {
    response.clear();
    const Endpoint endpoint = SplitHost(host);
    if (!endpoint.valid) return kNotResolved;
    const std::unique_ptr<platform::TcpConnection> connection =
        desktop.connections().openTcpConnection(endpoint.name.toStdString(), endpoint.port);
    if (!connection) return kNoConnection;
    int result = connectTo(*connection, wait);
    if (result == kOk && !sendAll(*connection, request, wait)) result = kStopped;
    if (result != kOk) return result;
    const ByteSource source = [&](char* buffer, int size) {
        std::size_t received = 0;
        platform::NetStep step = platform::NetStep::Pending;
        const bool settled = stepUntilSettled(
            wait, [&] { return connection->receive(buffer, static_cast<std::size_t>(size), received); }, step);
        return settled ? static_cast<int>(received) : -1;
    };
    return ReadResponse(source, response, maxBody);
}

} // namespace

int ReadResponse(const ByteSource& source, QByteArray& body, qint64 maxBody) {
    body.clear();
    QByteArray head;
    int result = readHead(source, head);
    if (result == kOk) result = readBody(source, announcedLength(head), body, maxBody);
    if (result != kOk) body.clear();
    return result;
}

Endpoint SplitHost(const QByteArray& host) {
    Endpoint endpoint;
    const int colon = host.lastIndexOf(':');
    if (colon < 0) {
        endpoint.name = host;
        endpoint.valid = !host.isEmpty();
        return endpoint;
    }
    endpoint.name = host.left(colon);
    const QByteArray port = host.mid(colon + 1);
    bool number = !port.isEmpty() && port.size() <= 5;
    for (const char c : port)
        number = number && c >= '0' && c <= '9';
    endpoint.port = number ? port.toInt() : 0;
    endpoint.valid = !endpoint.name.isEmpty() && endpoint.port >= 1 && endpoint.port <= 65535;
    return endpoint;
}

QByteArray GetRequest(const QByteArray& host, const QByteArray& path) {
    return "GET " + path + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" + "\r\n";
}

QByteArray PostRequest(const QByteArray& host, const QByteArray& path, const QByteArray& body) {
    return "POST " + path + " HTTP/1.0\r\n" + "Accept: */*\r\n" + "User-Agent: Mozilla/4.0\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + "Accept-Encoding: gzip, deflate\r\n" +
           "Host: " + host + "\r\n" + "Content-Type: application/x-www-form-urlencoded\r\n" +
           "Connection: Keep-Alive\r\n" + "\r\n" + body;
}

int WebGet(platform::Platform& desktop, const QByteArray& host, const QByteArray& path, QByteArray& response,
           const Waiter& wait, qint64 maxBody) {
    return exchange(desktop, host, GetRequest(host, path), response, wait, maxBody);
}

int WebPost(platform::Platform& desktop, const QByteArray& host, const QByteArray& path, const QByteArray& body,
            QByteArray& response, const Waiter& wait, qint64 maxBody) {
    return exchange(desktop, host, PostRequest(host, path, body), response, wait, maxBody);
}

} // namespace http
