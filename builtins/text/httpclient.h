// A minimal HTTP/1.0 client on plain TCP sockets: one request per connection, the response head scanned
// for "200", the body kept as raw bytes. Every wait goes through the caller's waiter, so that a stop
// request ends a request wherever it waits (resolving, connecting, sending, receiving).
#pragma once

#include <QByteArray>
#include <functional>

namespace platform {
class Platform;
}

namespace http {

// What WebGet and WebPost return.
enum Result : int {
    kOk = 0,
    kNoConnection = -101, // the connection could not be established
    kNot200 = -102,       // the response head holds no "200"
    kNotResolved = -103,  // the host name could not be resolved
    kHeadTooLong = -104,  // the head never ended within its limit
    kStopped = -105,      // the waiter gave up (a stop request)
    kTooLong = -106,      // the body is longer than maxBody bytes
};

// The longest response head read before the response is given up.
constexpr int kMaxHeadBytes = 1024 * 1024;

// Waits until ready() is true, polling it in short steps; false when the wait was given up.
using Waiter = std::function<bool(const std::function<bool()>& ready)>;

// A host as scripts write it: a name or dotted address, or name:port for a server on another port than 80.
struct Endpoint {
    QByteArray name;
    int port = 80;
    bool valid = false; // false for an empty name or a port that is not a number from 1 to 65535
};
Endpoint SplitHost(const QByteArray& host);

// The exact bytes of the requests.
QByteArray GetRequest(const QByteArray& host, const QByteArray& path);
QByteArray PostRequest(const QByteArray& host, const QByteArray& path, const QByteArray& body);

// Where a response's bytes come from: up to size bytes into buffer; their count, 0 at the end of the
// response (or a failed connection), -1 when the wait for them was given up.
using ByteSource = std::function<int(char* buffer, int size)>;

// Reads a response: the head byte by byte, searched for "200" at every line end, up to its empty line;
// then the body in chunks of up to 1023 bytes, each kept up to its first zero byte, to the announced
// length or the end. kOk, kNot200, kHeadTooLong, kTooLong (more than maxBody bytes) or kStopped; body is
// empty unless kOk.
int ReadResponse(const ByteSource& source, QByteArray& body, qint64 maxBody);

// Sends the request over the platform's network and collects the response body into response (empty on
// every failure, and on a body longer than maxBody bytes).
int WebGet(platform::Platform& desktop, const QByteArray& host, const QByteArray& path, QByteArray& response,
           const Waiter& wait, qint64 maxBody);
int WebPost(platform::Platform& desktop, const QByteArray& host, const QByteArray& path, const QByteArray& body,
            QByteArray& response, const Waiter& wait, qint64 maxBody);

} // namespace http
