#include "httpclient.h"

#include <QList>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace http {

namespace {

constexpr int kBodyChunkBytes = 1023;

class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// True once the socket has one of events, has hung up or failed: the next call on it tells which.
bool waitForSocket(int fd, short events, const Waiter& wait) {
    return wait([fd, events] {
        pollfd entry{fd, events, 0};
        return ::poll(&entry, 1, 0) != 0;
    });
}

// The resolver may take long on a broken network; it runs on a helper thread of its own, which a stop
// request leaves behind to finish alone.
int resolve(const QByteArray& name, in_addr& address, const Waiter& wait) {
    if (name.contains('\0')) return kNotResolved;
    if (::inet_pton(AF_INET, name.constData(), &address) == 1) return kOk;
    struct Lookup {
        std::atomic<bool> done{false};
        bool found = false;
        in_addr address{};
    };
    const auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host = name.toStdString()] {
            addrinfo hints{};
            hints.ai_family = AF_INET; // the first IPv4 address, as scripts give dotted addresses
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0 && list) {
                lookup->address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
                lookup->found = true;
            }
            if (list) ::freeaddrinfo(list);
            lookup->done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        return kNotResolved;
    }
    if (!wait([&lookup] { return lookup->done.load(std::memory_order_acquire); })) return kStopped;
    if (!lookup->found) return kNotResolved;
    address = lookup->address;
    return kOk;
}

int connectTo(const Socket& socket, const in_addr& address, int port, const Waiter& wait) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr = address;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return kOk;
    if (errno != EINPROGRESS) return kNoConnection;
    if (!waitForSocket(socket.fd(), POLLOUT, wait)) return kStopped;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return kNoConnection;
    return kOk;
}

// Sends every byte; a failed send ends the sending (the response, if any, is still read). False when stopped.
bool sendAll(const Socket& socket, const QByteArray& bytes, const Waiter& wait) {
    int sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(socket.fd(), bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitForSocket(socket.fd(), POLLOUT, wait)) return false;
        } else {
            return true;
        }
    }
    return true;
}

// Up to size bytes: their count, 0 when the connection ended or failed, -1 when stopped.
int receive(const Socket& socket, char* into, int size, const Waiter& wait) {
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), into, static_cast<size_t>(size), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
        if (!waitForSocket(socket.fd(), POLLIN, wait)) return -1;
    }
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

int exchange(const QByteArray& host, const QByteArray& request, QByteArray& response, const Waiter& wait,
             qint64 maxBody) {
    response.clear();
    const Socket socket;
    if (socket.fd() < 0) return kNoSocket;
    const Endpoint endpoint = SplitHost(host);
    if (!endpoint.valid) return kNotResolved;
    in_addr address{};
    int result = resolve(endpoint.name, address, wait);
    if (result == kOk) result = connectTo(socket, address, endpoint.port, wait);
    if (result == kOk && !sendAll(socket, request, wait)) result = kStopped;
    if (result == kOk)
        result = ReadResponse([&](char* into, int size) { return receive(socket, into, size, wait); }, response,
                              maxBody);
    if (result != kOk) response.clear();
    return result;
}

} // namespace

int ReadResponse(const ByteSource& source, QByteArray& response, qint64 maxBody) {
    response.clear();
    QByteArray head;
    int result = readHead(source, head);
    if (result == kOk) result = readBody(source, announcedLength(head), response, maxBody);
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

int WebGet(const QByteArray& host, const QByteArray& path, QByteArray& response, const Waiter& wait,
           qint64 maxBody) {
    return exchange(host, GetRequest(host, path), response, wait, maxBody);
}

int WebPost(const QByteArray& host, const QByteArray& path, const QByteArray& body, QByteArray& response,
            const Waiter& wait, qint64 maxBody) {
    return exchange(host, PostRequest(host, path, body), response, wait, maxBody);
}

} // namespace http
