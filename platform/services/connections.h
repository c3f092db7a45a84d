// TCP connections whose steps never block, so that the caller can wait between them in short slices and
// give up at any time.
#pragma once

#include "platform/service.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// What one step of a network connection did: it is done, it cannot go on yet (try again after a short
// wait), or it failed.
enum class NetStep { Done, Pending, Failed };

// One TCP connection (dropping the object closes the connection and abandons a pending lookup).
class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // Looks up the host (its first IPv4 address) and connects. Pending until the connection stands.
    virtual NetStep connect() = 0;
    // After connect() failed: whether the host name did not resolve (rather than the connection failing).
    virtual bool nameNotResolved() const = 0;
    // Sends from data; sent grows by what went out. Failed when the connection broke.
    virtual NetStep send(const char* data, std::size_t size, std::size_t& sent) = 0;
    // Up to capacity bytes into buffer. Done with received 0 when the peer closed or the connection failed.
    virtual NetStep receive(char* buffer, std::size_t capacity, std::size_t& received) = 0;
};

class Connections {
public:
    static constexpr Service kService = Service::Connections;
    virtual ~Connections() = default;
    // A connection to host (a name or dotted address) and port, ready for its first connect() step.
    virtual std::unique_ptr<TcpConnection> openTcpConnection(const std::string& host, int port) = 0;
};

} // namespace platform
