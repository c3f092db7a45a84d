// sway's IPC: JSON messages over the socket named by SWAYSOCK, for what no Wayland protocol gives, the windows'
// places on the screen and system-wide key bindings.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::wayland {

// The socket of the sway this program runs under; empty when it is not sway.
std::string SwaySocket();

enum class SwayMessage : std::uint32_t { RunCommand = 0, Subscribe = 2, GetTree = 4 };

// One request on a connection of its own; false when sway does not answer within timeoutMs.
bool SwayRequest(SwayMessage type, const std::string& payload, std::string& reply, int timeoutMs = 3000);

// Whether every command of a RUN_COMMAND reply succeeded.
bool SwayCommandsSucceeded(const std::string& reply);

// A window of sway's tree, in the order sway draws them (tiled ones first, floating ones over them, the
// last on top).
struct SwayWindow {
    long long conId = 0;
    std::string windowClass; // the app_id, or the X class of an XWayland window
    std::string title;
    int x = 0, y = 0, width = 0, height = 0; // the container's rectangle on the screen
    int clientX = 0, clientY = 0;            // the window's content on the screen
    bool visible = false;
    bool focused = false;
};

// The windows of a GET_TREE reply.
std::vector<SwayWindow> SwayWindows(const std::string& tree);

// Listens to sway's binding events on a connection and a thread of its own, and hands the command of each
// binding that ran to the callback (on that thread).
class SwayBindingListener {
public:
    explicit SwayBindingListener(std::function<void(const std::string& command)> callback);
    ~SwayBindingListener();
    SwayBindingListener(const SwayBindingListener&) = delete;
    SwayBindingListener& operator=(const SwayBindingListener&) = delete;
    // Whether sway took the subscription.
    bool listening() const { return fd_ >= 0; }

private:
    void run();
    std::function<void(const std::string&)> callback_;
    int fd_ = -1;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace platform::wayland
