#include "screencopy.h"

#include "platform/wayland/waylandconnection.h"

#include "wlr-screencopy-unstable-v1-client.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

constexpr int kFrameTimeoutMs = 5000;

// One frame of one output on its way: the shared-memory buffer the compositor asks for, and how it ended.
struct Frame {
    std::uint32_t version = 1;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool shmOffered = false, buffersAnnounced = false;
    bool yInverted = false, ready = false, failed = false;
};

void onBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    auto* frame = static_cast<Frame*>(data);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->stride = stride;
    frame->shmOffered = true;
    if (frame->version < 3) frame->buffersAnnounced = true; // before version 3 the one buffer event is all
}
void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<Frame*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Frame*>(data)->ready = true;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Frame*>(data)->failed = true;
}
void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void onBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Frame*>(data)->buffersAnnounced = true;
}
const zwlr_screencopy_frame_v1_listener kFrameListener = {onBuffer, onFlags,  onReady,     onFailed,
                                                          onDamage, onDmabuf, onBufferDone};

// A pixel of the buffer as 0xFFRRGGBB; false for a format the program does not read.
bool readsFormat(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XBGR8888 ||
           format == WL_SHM_FORMAT_ABGR8888;
}
std::uint32_t opaque(std::uint32_t pixel, std::uint32_t format) {
    if (format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888) // red and blue change places
        pixel = (pixel & 0x0000FF00u) | ((pixel & 0x00FF0000u) >> 16) | ((pixel & 0x000000FFu) << 16);
    return pixel | 0xFF000000u;
}

// Copies the region (output-local logical coordinates) of one output into out at (toX, toY). False when the
// compositor failed or gave a buffer the program cannot read.
bool copyRegion(Connection& connection, zwlr_screencopy_manager_v1* manager, std::uint32_t version,
                const Output& output, int x, int y, int width, int height, Image& out, int toX, int toY) {
    Frame frame;
    frame.version = version;
    zwlr_screencopy_frame_v1* proxy =
        zwlr_screencopy_manager_v1_capture_output_region(manager, 0, output.output, x, y, width, height);
    zwlr_screencopy_frame_v1_add_listener(proxy, &kFrameListener, &frame);
    bool copied = false;
    if (connection.dispatchUntil([&] { return frame.buffersAnnounced || frame.failed; }, kFrameTimeoutMs) &&
        frame.shmOffered && !frame.failed && readsFormat(frame.format) && frame.stride >= frame.width * 4) {
        const size_t size = static_cast<size_t>(frame.stride) * frame.height;
        const int fd = memfd_create("rendavoxil-grab", MFD_CLOEXEC);
        void* pixels = MAP_FAILED;
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0)
            pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels != MAP_FAILED) {
            wl_shm_pool* pool = wl_shm_create_pool(connection.shm(), fd, static_cast<int32_t>(size));
            wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(frame.width),
                                                          static_cast<int32_t>(frame.height),
                                                          static_cast<int32_t>(frame.stride), frame.format);
            zwlr_screencopy_frame_v1_copy(proxy, buffer);
            if (connection.dispatchUntil([&] { return frame.ready || frame.failed; }, kFrameTimeoutMs) && frame.ready) {
                // The buffer is the size of the region on a scale-1 output; anything more is left out.
                const int rows = std::min<int>(height, static_cast<int>(frame.height));
                const int columns = std::min<int>(width, static_cast<int>(frame.width));
                for (int row = 0; row < rows; ++row) {
                    const int sourceRow = frame.yInverted ? static_cast<int>(frame.height) - 1 - row : row;
                    const auto* from = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const char*>(pixels) + static_cast<size_t>(sourceRow) * frame.stride);
                    std::uint32_t* to = out.pixels.data() + static_cast<size_t>(toY + row) * out.width + toX;
                    for (int column = 0; column < columns; ++column)
                        to[column] = opaque(from[column], frame.format);
                }
                copied = true;
            }
            wl_buffer_destroy(buffer);
            wl_shm_pool_destroy(pool);
            munmap(pixels, size);
        }
        if (fd >= 0) close(fd);
    }
    zwlr_screencopy_frame_v1_destroy(proxy);
    return copied;
}

} // namespace

ScreenCopy::ScreenCopy(Connection& connection, const std::string& desktop)
    : connection_(connection), desktop_(desktop) {
    connection_.call([this] {
        manager_ = static_cast<zwlr_screencopy_manager_v1*>(connection_.bind(&zwlr_screencopy_manager_v1_interface, 3));
    });
}

ScreenCopy::~ScreenCopy() {
    connection_.call([this] {
        if (manager_) zwlr_screencopy_manager_v1_destroy(manager_);
        connection_.flush();
    });
}

Result ScreenCopy::screenSize(int& width, int& height) {
    width = height = 0;
    Layout layout;
    if (!connection_.call([&] { layout = LayoutOf(connection_.outputs()); }))
        return ConnectionGone(Service::ScreenGrab, desktop_);
    // The picture code counts from the top-left corner of the screen, which is the layout's.
    width = layout.x + layout.width;
    height = layout.y + layout.height;
    return Result::success();
}

Result ScreenCopy::grabScreen(int x, int y, int width, int height, Image& out) {
    out = Image{};
    if (width <= 0 || height <= 0) return Result::success();
    if (static_cast<long long>(width) * height > INT_MAX / 4) return Result::failure();
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0u);
    bool copied = true, offered = true;
    if (!connection_.call([&] {
            if (!manager_ || !connection_.shm()) {
                offered = false;
                return;
            }
            const std::uint32_t version = zwlr_screencopy_manager_v1_get_version(manager_);
            for (const Output& output : connection_.outputs()) {
                const long long left = std::max<long long>(x, output.x);
                const long long top = std::max<long long>(y, output.y);
                const long long right =
                    std::min<long long>(static_cast<long long>(x) + width, output.x + output.width());
                const long long bottom =
                    std::min<long long>(static_cast<long long>(y) + height, output.y + output.height());
                if (left >= right || top >= bottom) continue;
                copied = copyRegion(connection_, manager_, version, output, static_cast<int>(left - output.x),
                                    static_cast<int>(top - output.y), static_cast<int>(right - left),
                                    static_cast<int>(bottom - top), out, static_cast<int>(left - x),
                                    static_cast<int>(top - y)) &&
                         copied;
            }
        }))
        return ConnectionGone(Service::ScreenGrab, desktop_);
    if (!offered) {
        out = Image{};
        return Result::unavailable(
            UnavailableText(Service::ScreenGrab, desktop_, "合成器不提供截屏协议(zwlr_screencopy_manager_v1)"));
    }
    if (!copied) {
        out = Image{};
        return Result::failure("合成器没有交出屏幕的画面");
    }
    return Result::success();
}

} // namespace platform::wayland
