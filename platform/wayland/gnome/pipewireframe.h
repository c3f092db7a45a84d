// One picture from a PipeWire video stream, such as the one a GNOME screen cast makes, as 32-bit pixels: the
// stream is connected to the node, its first whole frame copied out of shared memory, and the stream dropped.
#pragma once

#include "platform/services/screengrab.h"

#include <cstdint>
#include <mutex>
#include <string>

struct pw_thread_loop;
struct pw_context;
struct pw_core;

namespace platform::wayland::gnome {

class PipeWireFrame {
public:
    PipeWireFrame();
    ~PipeWireFrame();
    PipeWireFrame(const PipeWireFrame&) = delete;
    PipeWireFrame& operator=(const PipeWireFrame&) = delete;

    // The first frame of node on the session's PipeWire daemon, at the stream's own size, alpha 255; false with
    // why when none came within timeoutMs.
    bool read(std::uint32_t node, int timeoutMs, Image& out, std::string& why);

private:
    bool connect(std::string& why); // with the loop locked

    std::mutex mutex_; // one read at a time
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    bool coreBroken_ = false;
};

} // namespace platform::wayland::gnome
