/*
 * Reads a single video frame from a PipeWire node into an Image of 0xFFRRGGBB pixels.
 * PipeWireFrame keeps the loop thread, context and core connection between reads and makes a new
 * stream for each one. read() connects the stream and sleeps while the callbacks of FrameRead run
 * on the loop's thread: the format arrives first, then buffers, until take() has copied a frame or
 * fail() has recorded a reason. The loop's lock protects what the two threads share, and mutex_
 * lets one read run at a time.
 */
#include "pipewireframe.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/raw-utils.h>
#include <spa/pod/builder.h>

#include <cstring>

namespace platform::wayland::gnome {

namespace {

// Where red, green and blue sit in the four bytes of a pixel of a 32-bit format; false for other formats.
bool byteOrder(spa_video_format format, int& red, int& green, int& blue) {
    // The indices count bytes in memory, not bits of a word: BGRx is stored as blue, green, red,
    // filler, so red is at 2 and blue at 0.
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        red = 2, green = 1, blue = 0;
        return true;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        red = 0, green = 1, blue = 2;
        return true;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
        red = 1, green = 2, blue = 3;
        return true;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
        red = 3, green = 2, blue = 1;
        return true;
    default:
        return false;
    }
}

// One stream's read, on the loop's thread except where the caller holds the loop's lock.
struct FrameRead {
    pw_thread_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    // Valid only once formatKnown is set; take() relies on it for the size and byte order.
    spa_video_info_raw format{};
    bool formatKnown = false;
    // Set exactly once per read, by success or failure. An empty failure text together with done
    // means that out holds a frame.
    bool done = false;
    std::string failure;
    Image* out = nullptr;

    // The first outcome wins: an error that comes after a finished frame does not undo it. The
    // signal wakes read(), which waits on the loop.
    void fail(const std::string& why) {
        if (done) return;
        failure = why;
        done = true;
        pw_thread_loop_signal(loop, false);
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
        auto* read = static_cast<FrameRead*>(data);
        if (state == PW_STREAM_STATE_ERROR)
            read->fail(std::string("PipeWire 流出错：") + (error ? error : ""));
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            read->fail("PipeWire 流断开了");
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
        auto* read = static_cast<FrameRead*>(data);
        // Other parameters are of no interest, and a null one means that the format was cleared.
        if (id != SPA_PARAM_Format || !param) return;
        spa_video_info_raw format{};
        if (spa_format_video_raw_parse(param, &format) < 0) return read->fail("PipeWire 流的格式无法识别");
        read->format = format;
        read->formatKnown = true;
        // Frames in memory that the stream maps for us.
        uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // The data types are a bit mask. Only plain memory and mappable file descriptors are
        // accepted, because take() reads pixels through a pointer.
        const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(read->stream, &buffers, 1);
    }

    // A dequeued buffer must be queued again on each path, also when its frame is not used, or the
    // stream would run out of buffers.
    static void onProcess(void* data) {
        auto* read = static_cast<FrameRead*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(read->stream);
        if (!buffer) return;
        if (!read->done && read->formatKnown) read->take(*buffer->buffer);
        pw_stream_queue_buffer(read->stream, buffer);
    }

    // Copies a whole frame; frames without pixels (a cursor update, a corrupted one) are passed over.
    void take(const spa_buffer& buffer) {
        // Returning without setting done keeps read() waiting for the next buffer, while fail()
        // ends the read.
        if (buffer.n_datas < 1) return;
        const spa_data& plane = buffer.datas[0];
        if (!plane.data || !plane.chunk || plane.chunk->size == 0 || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
            return;
        int red = 0, green = 0, blue = 0;
        if (!byteOrder(format.format, red, green, blue)) return fail("PipeWire 流不是 32 位的像素格式");
        const int width = static_cast<int>(format.size.width), height = static_cast<int>(format.size.height);
        // A missing stride means tightly packed rows of four bytes per pixel.
        const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
        const std::size_t offset = plane.chunk->offset % plane.maxsize;
        // The last row needs only its pixels, not its padding. For 1920 by 1080 with a stride of
        // 7680 and offset 0 the frame needs 7680 * 1079 + 7680 = 8294400 bytes. The size tests
        // come first, so height - 1 is not negative when it is used.
        if (width <= 0 || height <= 0 || stride < width * 4 ||
            offset + static_cast<std::size_t>(stride) * (height - 1) + width * 4 > plane.maxsize)
            return fail("PipeWire 的画面比它的缓冲区大");
        out->width = width;
        out->height = height;
        out->pixels.resize(static_cast<std::size_t>(width) * height);
        const auto* rows = static_cast<const std::uint8_t*>(plane.data) + offset;
        for (int y = 0; y < height; ++y) {
            // Rows are found by stride in the source but lie packed in the target. The fourth byte
            // is replaced by full opacity: BGRx bytes 10 20 30 00 (hex) become 0xFF302010.
            const std::uint8_t* pixel = rows + static_cast<std::size_t>(stride) * y;
            std::uint32_t* target = out->pixels.data() + static_cast<std::size_t>(width) * y;
            for (int x = 0; x < width; ++x, pixel += 4)
                target[x] =
                    0xFF000000u | (std::uint32_t(pixel[red]) << 16) | (std::uint32_t(pixel[green]) << 8) | pixel[blue];
        }
        // Later buffers are only handed back, so the copied frame stays unchanged until read()
        // takes it.
        done = true;
        pw_thread_loop_signal(loop, false);
    }
};

// The formats a screen cast offers in memory, and any size and rate.
const spa_pod* formatOffer(spa_pod_builder& builder) {
    const spa_rectangle size{1, 1}, smallest{1, 1}, largest{16384, 16384};
    const spa_fraction rate{0, 1}, slowest{0, 1}, fastest{1000, 1};
    // The first value of the choice is the default and the rest are the alternatives, so the count
    // of 9 covers eight formats with BGRx listed twice. These must stay the formats that byteOrder
    // knows. The result points into the builder's buffer, which has to live until the stream is
    // connected.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                               SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
}

// Only errors of the core itself mark the connection as broken; those of single objects leave it
// usable for other reads.
void onCoreError(void* data, uint32_t id, int, int, const char*) {
    if (id == PW_ID_CORE) *static_cast<bool*>(data) = true;
}

} // namespace

PipeWireFrame::PipeWireFrame() = default;

// The thread is stopped first, so no callback runs while its objects are taken down; then core,
// context and loop go, each before the one it was made from.
PipeWireFrame::~PipeWireFrame() {
    if (!loop_) return;
    pw_thread_loop_stop(loop_);
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

// Must be called with the loop locked and context_ made. A working core is reused; a broken one is
// dropped and replaced, so a restart of PipeWire costs at most the reads that were under way.
bool PipeWireFrame::connect(std::string& why) {
    if (core_ && !coreBroken_) return true;
    if (core_) {
        pw_core_disconnect(core_);
        core_ = nullptr;
    }
    // Cleared before the new core gets its listener, so an old error does not count against the
    // new connection.
    coreBroken_ = false;
    core_ = pw_context_connect(context_, nullptr, 0);
    if (!core_) {
        why = "连不上 PipeWire(它没有在运行?)";
        return false;
    }
    static pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = onCoreError;
        return e;
    }();
    static spa_hook hook; // one core at a time, under mutex_
    spa_zero(hook);
    // The listener keeps the address of coreBroken_, and onCoreError writes through it.
    pw_core_add_listener(core_, &hook, &events, &coreBroken_);
    return true;
}

// Blocks for up to timeoutMs for the frame. On failure it returns false with a reason in why and
// an empty out.
bool PipeWireFrame::read(std::uint32_t node, int timeoutMs, Image& out, std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    out = Image();
    // PipeWire is started by the first read, so a program that grabs nothing has no extra thread.
    if (!loop_) {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("rvx-pipewire", nullptr);
        context_ = loop_ ? pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0) : nullptr;
        if (!context_ || pw_thread_loop_start(loop_) < 0) {
            why = "PipeWire 无法启动";
            return false;
        }
    }
    // Stream and core calls from outside the loop's thread need this lock. The timed wait below
    // releases it while sleeping, which is when the callbacks can run.
    pw_thread_loop_lock(loop_);
    if (!connect(why)) {
        pw_thread_loop_unlock(loop_);
        return false;
    }
    // Lives on this stack frame while the callbacks hold its address, so the stream has to be gone
    // before the function returns.
    FrameRead read;
    read.loop = loop_;
    read.out = &out;
    read.stream = pw_stream_new(core_, "rendavoxil-grab",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = FrameRead::onStateChanged;
        e.param_changed = FrameRead::onParamChanged;
        e.process = FrameRead::onProcess;
        return e;
    }();
    bool read_ok = false;
    if (read.stream) {
        pw_stream_add_listener(read.stream, &read.listener, &events, &read);
        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* offer = formatOffer(builder);
        // MAP_BUFFERS has the stream map the memory, so that take() finds a pointer in plane.data.
        // When connecting fails, done is set here and the wait below is skipped.
        if (pw_stream_connect(read.stream, PW_DIRECTION_INPUT, node,
                              static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                              &offer, 1) < 0) {
            read.failure = "PipeWire 流连不上屏幕的画面";
            read.done = true;
        }
        timespec end{};
        // The deadline is computed once as a point in time, so wake-ups without a result do not
        // lengthen the wait.
        pw_thread_loop_get_time(loop_, &end, static_cast<int64_t>(timeoutMs) * SPA_NSEC_PER_MSEC);
        while (!read.done && !coreBroken_)
            if (pw_thread_loop_timed_wait_full(loop_, &end) != 0) break; // the time is up
        read_ok = read.done && read.failure.empty();
        if (!read_ok) why = read.done ? read.failure : coreBroken_ ? "PipeWire 断开了" : "PipeWire 没有送来画面";
        // The listener goes first, so the state change caused by disconnecting no longer reaches
        // this read.
        spa_hook_remove(&read.listener);
        pw_stream_disconnect(read.stream);
        pw_stream_destroy(read.stream);
    } else {
        why = "PipeWire 流无法创建";
    }
    pw_thread_loop_unlock(loop_);
    if (!read_ok) out = Image();
    return read_ok;
}

} // namespace platform::wayland::gnome
