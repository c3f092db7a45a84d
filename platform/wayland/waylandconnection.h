// The program's one connection to the Wayland compositor: made once and kept for the program's life (virtual
// devices made on a short-lived connection lose the events sent right after them), with a thread of its own that
// reads the compositor's events. Everything that touches the protocol runs on that thread, so that the objects
// need no locks.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_output;
struct wl_interface;

namespace platform::wayland {

// One output of the compositor's layout, in layout coordinates.
struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int x = 0, y = 0;                  // from its geometry
    int modeWidth = 0, modeHeight = 0; // the current mode, in pixels
    int scale = 1;
    int width() const { return modeWidth / (scale > 0 ? scale : 1); }
    int height() const { return modeHeight / (scale > 0 ? scale : 1); }
};

// The rectangle that holds every output: the screen as the program sees it.
struct Layout {
    int x = 0, y = 0, width = 0, height = 0;
};
Layout LayoutOf(const std::list<Output>& outputs);

// What a service answers once the connection to the compositor is gone.
platform::Result ConnectionGone(platform::Service service, const std::string& desktop);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether the compositor answered; false also once the connection broke.
    bool alive() const;
    // Whether the compositor offers a global of this interface.
    bool offers(const char* interfaceName) const;

    // Runs task on the connection's thread and waits for it; false (task not run) when the connection is gone.
    bool call(const std::function<void()>& task);

    // --- on the connection's thread (inside call) -------------------------------------------------------------
    // Binds the global of the interface, at the highest version up to maxVersion; null when there is none.
    void* bind(const wl_interface* interface, std::uint32_t maxVersion);
    // Dispatches the compositor's events until done() or timeoutMs pass; false on the timeout or a broken
    // connection.
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
    // Sends the requests made so far.
    void flush();
    // Waits until the compositor has answered everything asked so far (lists and selections are then as they
    // stand now); false when it does not answer.
    bool roundtrip();
    wl_display* display() { return display_; }
    wl_seat* seat() { return seat_; }
    wl_shm* shm() { return shm_; }
    const std::list<Output>& outputs() const { return outputs_; }

    // Milliseconds of a steady clock, for the time stamps of synthesised events.
    static std::uint32_t now();

private:
    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    bool dispatchOnce(int timeoutMs);
    void loop();
    void wake();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<Global> globals_;
    std::list<Output> outputs_;
    bool broken_ = false;

    int wakeFd_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::function<void()>> tasks_;
    std::uint64_t tasksPosted_ = 0, tasksRun_ = 0;
    bool stopping_ = false;
};

} // namespace platform::wayland
