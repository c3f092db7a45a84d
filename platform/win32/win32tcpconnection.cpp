/*
 * Opens a TCP connection over IPv4 as a small state machine that the caller drives by calling
 * connect() until it stops answering Pending. A dotted address goes straight to the socket, while
 * a name first goes to a detached thread that reports back through a shared Lookup. Once
 * connected, send() and receive() move as much as the socket takes or holds at that moment. A
 * failure during connecting is final for the object, and nameNotResolved() then tells a lookup
 * failure from a connection failure.
 */
#include "win32tcpconnection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::win32 {

namespace {

// Windows Sockets are started once for the process and stay up until it ends.
bool socketsStarted() {
    // The static is initialised once even when several threads arrive together, and a failed start
    // is remembered too, so it is not tried again.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Result slot shared by the connection and its lookup thread. The thread writes found and address
// first and done last, so the other two may be read only after done was seen as true.
struct Lookup {
    std::atomic<bool> done{false};
    bool found = false;
    in_addr address{};
};

// The timeout of 0 makes this a query, not a wait. The count is also positive for an error or a
// hang-up, so a true result does not yet mean that a connect succeeded.
bool ready(SOCKET socket, bool forWriting) {
    WSAPOLLFD entry{};
    entry.fd = socket;
    entry.events = forWriting ? POLLWRNORM : POLLRDNORM;
    return WSAPoll(&entry, 1, 0) > 0;
}

class Win32TcpConnection : public TcpConnection {
public:
    Win32TcpConnection(std::string host, int port) : host_(std::move(host)), port_(port) {}
    // A lookup still running is not waited for: its thread owns a share of the Lookup and never
    // touches this object.
    ~Win32TcpConnection() override {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }

    NetStep connect() override {
        switch (phase_) {
        case Phase::Start:
            return start();
        case Phase::Resolving:
            // The acquire load pairs with the release store in the lookup thread, which makes
            // found and address visible here.
            if (!lookup_->done.load(std::memory_order_acquire)) return NetStep::Pending;
            if (!lookup_->found) return fail(true);
            return beginConnect(lookup_->address);
        case Phase::Connecting: {
            if (!ready(socket_, true)) {
                // A refused connection shows as an error, not as writable.
                WSAPOLLFD entry{};
                entry.fd = socket_;
                entry.events = POLLWRNORM;
                if (WSAPoll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP))) return fail(false);
                return NetStep::Pending;
            }
            // The outcome of a non-blocking connect is kept in SO_ERROR: 0 means connected,
            // another value is the reason it failed.
            int error = 0;
            int length = sizeof error;
            if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error)
                return fail(false);
            phase_ = Phase::Connected;
            return NetStep::Done;
        }
        case Phase::Connected:
            return NetStep::Done;
        case Phase::Failed:
            return NetStep::Failed;
        }
        return NetStep::Failed;
    }

    bool nameNotResolved() const override { return notResolved_; }

    // Continues at data + sent, so after Pending the caller passes the same data and the unchanged
    // sent again. Done means that the whole size was handed to the system.
    NetStep send(const char* data, std::size_t size, std::size_t& sent) override {
        if (phase_ != Phase::Connected) return NetStep::Failed;
        while (sent < size) {
            // ::send takes an int, so each call gets at most 1,048,576 bytes: 2,500,000 bytes are
            // offered as 1,048,576, 1,048,576 and 402,848 when the socket takes each chunk whole.
            const int chunk = static_cast<int>(std::min<std::size_t>(size - sent, 1 << 20));
            const int n = ::send(socket_, data + sent, chunk, 0);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
                return NetStep::Pending;
            } else {
                return NetStep::Failed;
            }
        }
        return NetStep::Done;
    }

    // Done with received at 0 stands for the end of the stream, and equally for an error or a
    // connection that is not open. Pending means only that no data has arrived yet.
    NetStep receive(char* buffer, std::size_t capacity, std::size_t& received) override {
        received = 0;
        if (phase_ != Phase::Connected) return NetStep::Done;
        const int n = recv(socket_, buffer, static_cast<int>(std::min<std::size_t>(capacity, 1 << 20)), 0);
        if (n >= 0) {
            received = static_cast<std::size_t>(n);
            return NetStep::Done;
        }
        return WSAGetLastError() == WSAEWOULDBLOCK ? NetStep::Pending : NetStep::Done;
    }

private:
    enum class Phase { Start, Resolving, Connecting, Connected, Failed };

    NetStep fail(bool notResolved) {
        notResolved_ = notResolved;
        phase_ = Phase::Failed;
        return NetStep::Failed;
    }

    NetStep start() {
        if (!socketsStarted()) return fail(false);
        // c_str() ends at the first NUL, so a host with one inside would be looked up under its
        // shortened name.
        if (host_.find('\0') != std::string::npos) return fail(true);
        in_addr address{};
        if (inet_pton(AF_INET, host_.c_str(), &address) == 1) return beginConnect(address);
        lookup_ = std::make_shared<Lookup>();
        try {
            // Both captures are copies, because the thread may outlive this object.
            std::thread([lookup = lookup_, host = host_] {
                addrinfo hints{};
                hints.ai_family = AF_INET; // the first IPv4 address, as scripts give dotted addresses
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* list = nullptr;
                if (getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0 && list) {
                    lookup->address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
                    lookup->found = true;
                }
                if (list) freeaddrinfo(list);
                lookup->done.store(true, std::memory_order_release);
            }).detach();
        } catch (const std::system_error&) {
            // No thread could be started, so the name stays unresolved and is reported that way.
            return fail(true);
        }
        phase_ = Phase::Resolving;
        return NetStep::Pending;
    }

    NetStep beginConnect(const in_addr& address) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return fail(false);
        u_long nonBlocking = 1;
        // This has to come before ::connect, which would otherwise block until the peer answers or
        // the attempt times out.
        if (ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return fail(false);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<u_short>(port_));
        target.sin_addr = address;
        if (::connect(socket_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            phase_ = Phase::Connected;
            return NetStep::Done;
        }
        // WSAEWOULDBLOCK is the normal answer here: the attempt goes on in the background and
        // connect() polls for its end.
        if (WSAGetLastError() != WSAEWOULDBLOCK) return fail(false);
        phase_ = Phase::Connecting;
        return NetStep::Pending;
    }

    std::string host_;
    int port_;
    SOCKET socket_ = INVALID_SOCKET;
    Phase phase_ = Phase::Start;
    bool notResolved_ = false;
    std::shared_ptr<Lookup> lookup_;
};

} // namespace

std::unique_ptr<TcpConnection> OpenTcpConnection(const std::string& host, int port) {
    return std::make_unique<Win32TcpConnection>(host, port);
}

} // namespace platform::win32
