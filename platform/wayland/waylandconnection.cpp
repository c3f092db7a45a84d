/*
 * Owns the connection to the compositor and a thread that dispatches its events and runs the tasks
 * of other threads. The constructor reads the globals on the calling thread and starts loop()
 * last. From then on call() queues a task under mutex_, wakes the thread out of poll() through an
 * eventfd and waits for its turn to be counted. Tasks may dispatch events themselves with
 * roundtrip() or dispatchUntil(). A failed dispatch sets broken_, which ends the loop, releases
 * the waiting callers and makes later calls return false.
 */
#include "waylandconnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

constexpr std::uint32_t kSeatVersion = 5;
// Version 4 adds name and description events, for which kOutputListener has no slots; raising this
// needs handlers for them first.
constexpr std::uint32_t kOutputVersion = 3;

// The output's position, mode and scale as the compositor announces them.
void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
}
void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may announce several modes; only the current one gives its size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
}
void onDone(void*, wl_output*) {}
void onScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = factor;
}
const wl_output_listener kOutputListener = {onGeometry, onMode, onDone, onScale};

} // namespace

Result ConnectionGone(Service service, const std::string& desktop) {
    return Result::unavailable(UnavailableText(service, desktop, "与 Wayland 合成器的连接已断开"));
}

Layout LayoutOf(const std::list<Output>& outputs) {
    Layout layout;
    bool first = true;
    for (const Output& output : outputs) {
        // Outputs without a size do not count; if none has one, the default Layout is returned.
        if (output.width() <= 0 || output.height() <= 0) continue;
        // The far edges are worked out before layout.x and layout.y move. With 1920 wide at x 0,
        // then 1280 wide at x -1280: right is max(1920, 0) = 1920, x becomes -1280 and the width
        // 3200.
        const int right =
            first ? output.x + output.width() : std::max(layout.x + layout.width, output.x + output.width());
        const int bottom =
            first ? output.y + output.height() : std::max(layout.y + layout.height, output.y + output.height());
        layout.x = first ? output.x : std::min(layout.x, output.x);
        layout.y = first ? output.y : std::min(layout.y, output.y);
        layout.width = right - layout.x;
        layout.height = bottom - layout.y;
        first = false;
    }
    return layout;
}

// Steady, so setting the wall clock does not turn event times back. Cut to 32 bits, the value
// wraps about every 49.7 days.
std::uint32_t Connection::now() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Connection::onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    self->globals_.push_back({name, interface, version});
    // The first seat and the first shm are kept, while each output is bound. Asking for more than
    // the announced version is a protocol error, hence the min: a seat of version 9 is bound at 5,
    // one of version 3 at 3.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
        self->seat_ = static_cast<wl_seat*>(
            wl_registry_bind(self->registry_, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_)
        self->shm_ = static_cast<wl_shm*>(wl_registry_bind(self->registry_, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_output_interface.name) == 0)
        self->addOutput(name, version);
}

void Connection::onGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    for (auto it = self->outputs_.begin(); it != self->outputs_.end(); ++it)
        if (it->name == name) {
            // The proxy goes before its element, which the output listener holds as its data.
            wl_output_destroy(it->output);
            self->outputs_.erase(it);
            break;
        }
    for (auto it = self->globals_.begin(); it != self->globals_.end(); ++it)
        if (it->name == name) {
            self->globals_.erase(it);
            break;
        }
}

void Connection::addOutput(std::uint32_t name, std::uint32_t version) {
    outputs_.emplace_back(); // a list: the listener's pointer to it stays valid
    Output& output = outputs_.back();
    output.name = name;
    output.output = static_cast<wl_output*>(
        wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(output.output, &kOutputListener, &output);
}

// Failure throws nothing: it leaves the object without a running thread, so alive() and call()
// return false.
Connection::Connection() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return;
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then what the bound ones (outputs) tell about themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        broken_ = true;
        return;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        broken_ = true;
        return;
    }
    thread_ = std::thread([this] { loop(); });
}

Connection::~Connection() {
    if (thread_.joinable()) {
        {
            // Set before the wake, so that the thread finds it when poll() returns.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    if (!display_) return;
    // With the thread joined, the proxies can be destroyed here; they must go before the display
    // they belong to.
    for (Output& output : outputs_)
        wl_output_destroy(output.output);
    if (shm_) wl_shm_destroy(shm_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool Connection::alive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread stays joinable after loop() has ended, so broken_ is what tells of a lost
    // connection.
    return display_ && !broken_ && thread_.joinable() && !stopping_;
}

bool Connection::offers(const char* interfaceName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Global& global : globals_)
        if (global.interface == interfaceName) return true;
    return false;
}

// Reads globals_ without the lock, so it belongs in a task of call(), on the thread whose
// listeners change that list. Null when the interface is not announced.
void* Connection::bind(const wl_interface* interface, std::uint32_t maxVersion) {
    for (const Global& global : globals_)
        if (global.interface == interface->name)
            return wl_registry_bind(registry_, global.name, interface, std::min(global.version, maxVersion));
    return nullptr;
}

void Connection::wake() {
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

// True says that the task ran, not that the compositor answered it. On the connection's own thread
// the task runs directly, since waiting there for the queue would block the thread that empties
// it.
bool Connection::call(const std::function<void()>& task) {
    if (std::this_thread::get_id() == thread_.get_id()) { // a listener that asks: it is on the thread already
        task();
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!display_ || broken_ || stopping_ || !thread_.joinable()) return false;
    bool ran = false;
    // References to locals are enough, because call() does not return before the task has run or
    // been dropped; when dropped, ran stays false.
    tasks_.push_back([&task, &ran] {
        task();
        ran = true;
    });
    // Tasks run in the order queued, so a count is enough: with 4 posted before, this one is 5 and
    // waits until tasksRun_ reaches 5.
    const std::uint64_t ticket = ++tasksPosted_;
    lock.unlock();
    wake();
    lock.lock();
    done_.wait(lock, [&] { return tasksRun_ >= ticket; });
    return ran;
}

void Connection::flush() {
    wl_display_flush(display_);
}

// Unlike wl_display_roundtrip() it gives up, after 3 seconds. Listeners for other events run
// meanwhile and can change the lists a caller is about to read.
bool Connection::roundtrip() {
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &done);
    const bool answered = dispatchUntil([&done] { return done; }, 3000);
    // Destroyed on a timeout too, so that a late answer cannot write to done, which lives on this
    // stack.
    wl_callback_destroy(callback);
    return answered;
}

bool Connection::dispatchOnce(int timeoutMs) {
    // A read can be prepared only while no events are queued, so those are dispatched first.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return false;
    // EAGAIN means that the socket is full; what remains stays buffered for a later flush. A
    // prepared read must end in a read or a cancel, on this path too.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    // Errors and hang-ups are read as well, so that the read reports the failure. A timeout or an
    // interrupted poll() only cancels the read.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    if (fds[1].revents & POLLIN) {
        // One read sets the counter back to zero; left unread, it would make the next poll()
        // return at once.
        std::uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
    }
    return wl_display_dispatch_pending(display_) >= 0;
}

bool Connection::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // Recomputed each round, as any event or wake ends dispatchOnce(): of 3000 ms, an
        // unrelated event after 1000 leaves 2000. Running out of time does not mark the connection
        // broken.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        if (!dispatchOnce(static_cast<int>(left))) {
            std::lock_guard<std::mutex> lock(mutex_);
            broken_ = true;
            return false;
        }
    }
    return true;
}

void Connection::loop() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            // The tasks are taken out and run without the lock, because dispatchUntil() inside a
            // task may lock mutex_ itself.
            batch.swap(tasks_);
        }
        for (const auto& task : batch) {
            task();
            std::lock_guard<std::mutex> lock(mutex_);
            // Counted under the lock after the task, so a caller that sees the count also sees its
            // ran flag.
            ++tasksRun_;
        }
        if (!batch.empty()) done_.notify_all();
        bool broken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A task's own dispatchUntil() may have found the connection lost.
            broken = broken_;
        }
        if (broken || !dispatchOnce(-1)) {
            std::lock_guard<std::mutex> lock(mutex_);
            broken_ = true;
            break;
        }
    }
    // Whoever still waits learns that its task will not run.
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropped tasks count as run to let their callers go. None can be queued afterwards, since
    // call() refuses once broken_ or stopping_ is set.
    tasksRun_ += tasks_.size();
    tasks_.clear();
    done_.notify_all();
}

} // namespace platform::wayland
