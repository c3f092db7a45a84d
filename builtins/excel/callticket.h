// How a spreadsheet server's own thread hands a call's end to the script thread, in plain C++ (the COM client
// builds without Qt): a ticket one thread finishes and another looks at in short slices, so that the wait around
// the looks sees a stop request at once; and a wait that only a time limit ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct CallTicket {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, time, [this] { return done; });
    }
};

// How long one look at a ticket blocks: short enough that the wait around it sees a stop request at once,
// long enough that a call of a fraction of a millisecond costs no more than itself.
constexpr std::chrono::milliseconds kTicketLook(5);

// Polls done() until it is true (true) or the time is up (false).
inline bool PollUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (done && done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
