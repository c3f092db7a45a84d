#include "posixtcpconnection.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The lookup runs on its own thread, which an abandoned connection leaves behind to finish alone.
struct Lookup {
    // The lookup thread sets this last, with release order, and connect() reads it with acquire
    // order, so found and address are complete once it reads true.
    std::atomic<bool> done{false};
    bool found = false;
    in_addr address{};
};

// Runs work on a thread made detached from its start. Detaching a running thread afterwards, as
// std::thread::detach does, races with its exit in the C library: a lookup that fails at once can end, see
// itself detached and free its stack between the two steps of pthread_detach, whose second step then reads
// freed memory. False when no thread could be made.
bool startDetached(std::function<void()> work) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto job = std::make_unique<std::function<void()>>(std::move(work));
    pthread_t thread;
    const int error = ::pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(argument));
            (*job)();
            return nullptr;
        },
        job.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0) return false;
    job.release(); // the thread owns it now
    return true;
}

// With a timeout of 0, poll asks without waiting. An error or hang-up on the socket also counts as
// ready, since poll reports those unasked; the caller then learns the outcome from getsockopt or
// recv.
bool ready(int fd, short events) {
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, 0) != 0;
}

class PosixTcpConnection : public TcpConnection {
public:
    PosixTcpConnection(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~PosixTcpConnection() override {
        if (fd_ >= 0) ::close(fd_);
    }

    NetStep connect() override {
        switch (phase_) {
        case Phase::Start:
            return start();
        case Phase::Resolving:
            if (!lookup_->done.load(std::memory_order_acquire)) return NetStep::Pending;
            if (!lookup_->found) return fail(true);
            return beginConnect(lookup_->address);
        case Phase::Connecting: {
            if (!ready(fd_, POLLOUT)) return NetStep::Pending;
            int error = 0;
            socklen_t length = sizeof error;
            // Writability only tells that the attempt has ended; SO_ERROR tells how, with 0 for
            // success and otherwise an error such as ECONNREFUSED.
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return fail(false);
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

    // The caller keeps sent between calls, as the offset to go on from. With size 1000 and 600
    // bytes taken before the socket buffer is full, the result is Pending with sent at 600, and
    // the next call continues at data + 600.
    NetStep send(const char* data, std::size_t size, std::size_t& sent) override {
        if (phase_ != Phase::Connected) return NetStep::Failed;
        while (sent < size) {
            // Without MSG_NOSIGNAL, sending after the peer has closed could raise SIGPIPE, which
            // ends the process by default.
            const ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return NetStep::Pending;
            } else {
                return NetStep::Failed;
            }
        }
        return NetStep::Done;
    }

    NetStep receive(char* buffer, std::size_t capacity, std::size_t& received) override {
        received = 0;
        if (phase_ != Phase::Connected) return NetStep::Done;
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, capacity, 0);
            if (n >= 0) {
                received = static_cast<std::size_t>(n);
                return NetStep::Done;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return NetStep::Done; // a failed connection ends it
            if (!ready(fd_, POLLIN)) return NetStep::Pending;
        }
    }

private:
    enum class Phase { Start, Resolving, Connecting, Connected, Failed };

    NetStep fail(bool notResolved) {
        notResolved_ = notResolved;
        phase_ = Phase::Failed;
        return NetStep::Failed;
    }

    NetStep start() {
        if (host_.find('\0') != std::string::npos) return fail(true);
        in_addr address{};
        if (::inet_pton(AF_INET, host_.c_str(), &address) == 1) return beginConnect(address);
        lookup_ = std::make_shared<Lookup>();
        const bool started = startDetached([lookup = lookup_, host = host_] {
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
        });
        if (!started) return fail(true);
        phase_ = Phase::Resolving;
        return NetStep::Pending;
    }

    NetStep beginConnect(const in_addr& address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return fail(false);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port_));
        target.sin_addr = address;
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            phase_ = Phase::Connected;
            return NetStep::Done;
        }
        // EINPROGRESS is the usual answer of a non-blocking connect: the attempt goes on in the
        // background.
        if (errno != EINPROGRESS) return fail(false);
        phase_ = Phase::Connecting;
        return NetStep::Pending;
    }

    std::string host_;
    int port_;
    int fd_ = -1;
    Phase phase_ = Phase::Start;
    bool notResolved_ = false;
    std::shared_ptr<Lookup> lookup_;
};

} // namespace

std::unique_ptr<TcpConnection> OpenTcpConnection(const std::string& host, int port) {
    return std::make_unique<PosixTcpConnection>(host, port);
}

} // namespace platform::posix
