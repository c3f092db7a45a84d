/*
 * Talks to sway in the i3 IPC format, a short binary header followed by JSON, over a Unix socket.
 * SwayRequest opens a connection, sends one message, reads one reply against a deadline and closes
 * again; SwayCommandsSucceeded and SwayWindows then make sense of the reply's JSON.
 * SwayBindingListener keeps its connection open instead: it subscribes in the constructor, then a
 * thread waits for events on the socket and for the destructor's signal on an eventfd.
 */
#include "swayipc.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::wayland {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 bytes of magic, 4 of payload length and 4 of message type make 14.
constexpr std::size_t kHeaderSize = sizeof kMagic + 8;
// The top bit sets events apart from replies, which carry the type of their request.
constexpr std::uint32_t kBindingEvent = 0x80000005u;
constexpr std::uint32_t kMaxReply = 64u << 20; // a tree of many windows stays far below

int connectTo(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, and MSG_NOSIGNAL turns a closed peer into an error
        // instead of a SIGPIPE that would end the program.
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendMessage(int fd, std::uint32_t type, const std::string& payload) {
    std::string message(kMagic, sizeof kMagic);
    // Both numbers go out in the machine's byte order, as the protocol has it. Subscribing with
    // ["binding"] sends length 11 and type 2, 25 bytes in all.
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message += payload;
    return sendAll(fd, message.data(), message.size());
}

// Reads exactly size bytes, waiting at most until deadline (or without end when there is none).
bool receiveAll(int fd, char* data, std::size_t size, const std::chrono::steady_clock::time_point* deadline) {
    while (size > 0) {
        int wait = -1;
        // The deadline is a fixed moment, so a peer that sends byte by byte gains no extra time:
        // each turn waits only for what is left, and less than a millisecond counts as nothing.
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = static_cast<int>(left.count());
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, wait) <= 0) return false;
        const ssize_t got = recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool receiveMessage(int fd, std::uint32_t& type, std::string& payload,
                    const std::chrono::steady_clock::time_point* deadline) {
    char header[kHeaderSize];
    if (!receiveAll(fd, header, sizeof header, deadline) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return false;
    std::uint32_t length = 0;
    std::memcpy(&length, header + sizeof kMagic, 4);
    std::memcpy(&type, header + sizeof kMagic + 4, 4);
    // Checked before the allocation. After a false return the stream may stand in the middle of a
    // message, so the callers give the connection up.
    if (length > kMaxReply) return false;
    payload.assign(length, '\0');
    return receiveAll(fd, payload.data(), length, deadline);
}

std::string text(const QJsonValue& value) {
    return value.toString().toStdString();
}

// A view's node: the windows, not the workspaces and splits that hold them.
bool isWindow(const QJsonObject& node) {
    return node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("pid")).toInt() > 0;
}

// Takes a node before its children and tiled children before floating ones, which gives the
// drawing order that the header promises.
void collectWindows(const QJsonObject& node, std::vector<SwayWindow>& windows) {
    if (isWindow(node)) {
        SwayWindow window;
        // toInt would give 0 for an id beyond the range of int; a double holds whole numbers
        // exactly up to 2^53.
        window.conId = static_cast<long long>(node.value(QStringLiteral("id")).toDouble());
        window.windowClass = text(node.value(QStringLiteral("app_id")));
        // An XWayland window has a null app_id, which reads as an empty string.
        if (window.windowClass.empty())
            window.windowClass =
                text(node.value(QStringLiteral("window_properties")).toObject().value(QStringLiteral("class")));
        window.title = text(node.value(QStringLiteral("name")));
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject content = node.value(QStringLiteral("window_rect")).toObject();
        window.x = rect.value(QStringLiteral("x")).toInt();
        window.y = rect.value(QStringLiteral("y")).toInt();
        window.width = rect.value(QStringLiteral("width")).toInt();
        window.height = rect.value(QStringLiteral("height")).toInt();
        // window_rect is relative to rect: a container at x 100 whose content has x 2 gives
        // clientX 102.
        window.clientX = window.x + content.value(QStringLiteral("x")).toInt();
        window.clientY = window.y + content.value(QStringLiteral("y")).toInt();
        window.visible = node.value(QStringLiteral("visible")).toBool();
        window.focused = node.value(QStringLiteral("focused")).toBool();
        windows.push_back(window);
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), windows);
}

} // namespace

std::string SwaySocket() {
    const char* path = std::getenv("SWAYSOCK");
    return path ? std::string(path) : std::string();
}

bool SwayRequest(SwayMessage type, const std::string& payload, std::string& reply, int timeoutMs) {
    reply.clear();
    const int fd = connectTo(SwaySocket());
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint32_t replyType = 0;
    const bool answered = sendMessage(fd, static_cast<std::uint32_t>(type), payload) &&
                          receiveMessage(fd, replyType, reply, &deadline) &&
                          replyType == static_cast<std::uint32_t>(type);
    close(fd);
    return answered;
}

bool SwayCommandsSucceeded(const std::string& reply) {
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array();
    // An unreadable reply parses to an empty array and counts as failure.
    if (results.isEmpty()) return false;
    for (const QJsonValue& result : results)
        if (!result.toObject().value(QStringLiteral("success")).toBool()) return false;
    return true;
}

std::vector<SwayWindow> SwayWindows(const std::string& tree) {
    std::vector<SwayWindow> windows;
    collectWindows(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), windows);
    return windows;
}

SwayBindingListener::SwayBindingListener(std::function<void(const std::string& command)> callback)
    : callback_(std::move(callback)) {
    fd_ = connectTo(SwaySocket());
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::uint32_t type = 0;
    std::string reply;
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The subscription is settled before the thread starts, so listening() is final when the
    // constructor returns. Unlike the reply to a command, this one is a single object, not an
    // array.
    if (stopFd_ < 0 || !sendMessage(fd_, static_cast<std::uint32_t>(SwayMessage::Subscribe), "[\"binding\"]") ||
        !receiveMessage(fd_, type, reply, &deadline) ||
        !QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object().value(QStringLiteral("success")).toBool()) {
        close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

// The eventfd wakes the thread from a poll that has no time limit. The descriptors are closed only
// after the join, because the thread may be using them until then.
SwayBindingListener::~SwayBindingListener() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (fd_ >= 0) close(fd_);
    if (stopFd_ >= 0) close(stopFd_);
}

void SwayBindingListener::run() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // A stop request goes before a waiting event, and a hangup without data ends the loop as
        // well.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLIN)) return;
        std::uint32_t type = 0;
        std::string payload;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3); // for the rest of it
        if (!receiveMessage(fd_, type, payload, &deadline)) return;                       // sway went away
        // The whole message has been read by now, so skipping it leaves the stream at the next
        // header.
        if (type != kBindingEvent) continue;
        const QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
        if (event.value(QStringLiteral("change")).toString() != QLatin1String("run")) continue;
        const QJsonObject binding = event.value(QStringLiteral("binding")).toObject();
        // This is the listener's own thread, so the callback must not destroy the listener: the
        // destructor would have the thread join itself.
        callback_(text(binding.value(QStringLiteral("command"))));
    }
}

} // namespace platform::wayland
