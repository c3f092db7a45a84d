// A real HTTP server on 127.0.0.1 for the tests of requests: it keeps what it was sent and answers as the
// test says, or not at all.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A server on 127.0.0.1 that takes one connection after another on a thread of its own, reads each request
// (its head and the body its Content-Length announces), keeps it, and lets the test's responder answer.
class TestServer {
public:
    // Answers on the connection; may wait for stopping (a server that never answers, or keeps the line open).
    using Responder = std::function<void(int connection, const std::atomic<bool>& stopping)>;

    explicit TestServer(Responder responder) : responder_(std::move(responder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    int port() const { return port_; }
    // The last request, and all of them in order.
    QByteArray request() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.isEmpty() ? QByteArray() : requests_.last();
    }
    QList<QByteArray> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int connections() const { return connections_; }

    static void send(int connection, const QByteArray& bytes) {
        for (int sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(connection, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<int>(n);
        }
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            const QByteArray received = readRequest(connection);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.append(received);
            }
            ++connections_;
            responder_(connection, stopping_);
            ::close(connection);
        }
    }

    QByteArray readRequest(int connection) {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        int wanted = -1;
        while (clock.elapsed() < 3000 && !stopping_) {
            const int headEnd = bytes.indexOf("\r\n\r\n");
            if (headEnd >= 0 && wanted < 0) {
                const int at = bytes.indexOf("Content-Length: ");
                wanted = headEnd + 4 + (at >= 0 && at < headEnd ? bytes.mid(at + 16).split('\r').first().toInt() : 0);
            }
            if (wanted >= 0 && bytes.size() >= wanted) break;
            pollfd entry{connection, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<int>(n));
        }
        return bytes;
    }

    Responder responder_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    QList<QByteArray> requests_;
};

// A responder that sends response and closes the connection.
TestServer::Responder answering(const QByteArray& response);

// A responder that never answers, until the server ends.
void waitForStop(const std::atomic<bool>& stopping);

// A responder that reads the request and never answers.
TestServer::Responder neverAnswering();
