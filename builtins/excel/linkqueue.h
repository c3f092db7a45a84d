// The calls waiting for a spreadsheet link's own thread, in plain C++ like the tickets (the COM client builds
// without Qt): the script thread posts them, the link's thread runs them in order until it is told to stop.
#pragma once

#include "builtins/excel/callticket.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class LinkQueue {
public:
    // Work for the link's thread, with a ticket finished once it has run. After stop() the work is dropped and
    // its ticket finished at once, so that no one waits for a thread that has ended.
    std::shared_ptr<CallTicket> post(std::function<void()> work) {
        auto ticket = std::make_shared<CallTicket>();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                ticket->finish();
                return ticket;
            }
            queue_.push_back([work = std::move(work), ticket] {
                work();
                ticket->finish();
            });
        }
        changed_.notify_one();
        return ticket;
    }

    // The link's thread: runs what is posted, in order, until stop(); what was posted before it still runs.
    void runUntilStopped() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
};
