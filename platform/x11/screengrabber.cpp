/*
 * Copies a rectangle of the root window into a vector of 32-bit pixels. A grab clips the rectangle
 * to the screen, fetches that part through a shared memory segment or, failing that, through
 * XGetImage, and lets copyInto convert it into a buffer that was zeroed first. The connection's
 * mutex is held from before the display is fetched until the result is returned. The segment
 * outlives the grab and is replaced only when a larger one is needed; a failed shared memory
 * attempt switches this object to XGetImage for good.
 */
#include "screengrabber.h"

#include "x11display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <climits>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::x11 {

namespace {

// The most pixels one grab may hold: four bytes each must stay below 2 GiB, as for any 32-bit image.
constexpr long long kMaxPixels = INT_MAX / 4;

// The byte at the lowest address of the number 1 is 1 only when the least significant byte is
// stored first.
bool hostIsLittleEndian() {
    const std::uint32_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

// 0..255 from the bits of pixel under mask, whatever their count.
std::uint32_t component(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit for the shift loop below to stop at.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    // Scales the field so that its maximum becomes 255: with mask 0xf800, shift is 11 and bits is
    // 31, so a field of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131.
    return static_cast<std::uint32_t>(bits == 255 ? value : value * 255 / bits);
}

#if defined(__SSE2__)
// Four pixels at a time: a whole screen is millions of them.
void copyOpaque(const std::uint32_t* in, std::uint32_t* out, int count) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    // Unaligned loads and stores, since a row may start at any output column. With count 10, two
    // rounds here take eight pixels and the loop below takes the last two.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), opaque));
    for (; i < count; ++i)
        out[i] = in[i] | 0xff000000u;
}
#else
void copyOpaque(const std::uint32_t* in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = in[i] | 0xff000000u;
}
#endif

// Writes image (the on-screen part) into the output rows at (left, top) of an output row width wide.
void copyInto(XImage* image, int left, int top, int width, std::vector<std::uint32_t>& pixels) {
    // Rows can be copied as whole 32-bit words only when the channels already sit at 0xRRGGBB in
    // the host's byte order. Otherwise XGetPixel deals with pixel size and byte order, and
    // component with the masks. Both paths force the alpha, because the top byte of an X pixel
    // need not hold 255.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                       image->blue_mask == 0xff && image->byte_order == (hostIsLittleEndian() ? LSBFirst : MSBFirst);
    for (int row = 0; row < image->height; ++row) {
        // Relies on grab having clipped the image: top + row and left + image->width must stay
        // inside the output.
        std::uint32_t* out = pixels.data() + static_cast<size_t>(top + row) * width + left;
        if (plain) {
            copyOpaque(
                reinterpret_cast<const std::uint32_t*>(image->data + static_cast<size_t>(row) * image->bytes_per_line),
                out, image->width);
            continue;
        }
        for (int col = 0; col < image->width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            out[col] = 0xff000000u | component(pixel, image->red_mask) << 16 |
                       component(pixel, image->green_mask) << 8 | component(pixel, image->blue_mask);
        }
    }
}

} // namespace

struct ScreenGrabber::SharedSegment {
    XShmSegmentInfo info{};
    // Stays 0 until a segment is mapped, which is how grab tells a usable segment from a bare
    // struct.
    size_t size = 0;
};

ScreenGrabber::ScreenGrabber(ScriptConnection& connection) : connection_(connection) {}

// Uses connection_, so the connection must outlive the grabber. The server is told to detach, and
// XSync waits for that, before this side unmaps the memory.
ScreenGrabber::~ScreenGrabber() {
    if (!segment_) return;
    std::lock_guard<std::mutex> lock(connection_.mutex());
    if (Display* display = connection_.display()) {
        XShmDetach(display, &segment_->info);
        XSync(display, False);
    }
    shmdt(segment_->info.shmaddr);
    delete segment_;
}

GrabResult ScreenGrabber::grab(int x, int y, int width, int height, std::vector<std::uint32_t>& pixels) {
    pixels.clear();
    std::lock_guard<std::mutex> lock(connection_.mutex());
    Display* display = connection_.display();
    if (!display) return GrabResult::NoDisplay;
    // Tested after the display, so an empty rectangle without an X server still reports NoDisplay.
    if (width <= 0 || height <= 0) return GrabResult::Ok;
    // Multiplied in 64 bits: 65536 * 65536 would overflow an int before the comparison.
    if (static_cast<long long>(width) * height > kMaxPixels) return GrabResult::Failed;
    pixels.resize(static_cast<size_t>(width) * height); // zeros, for the parts off the screen

    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Window rootReturn = 0;
    int rootX = 0, rootY = 0;
    unsigned int screenWidth = 0, screenHeight = 0, border = 0, depth = 0;
    // Asks the server for the root's present size; the size Xlib stored when the connection opened
    // can be stale after a resolution change.
    if (!XGetGeometry(display, root, &rootReturn, &rootX, &rootY, &screenWidth, &screenHeight, &border, &depth))
        return GrabResult::Failed;
    // The part of the rectangle on the screen, in 64 bits: x + width may pass the int range.
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, screenWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, screenHeight);
    // Wholly off the screen: the zeros already in pixels are the answer.
    if (left >= right || top >= bottom) return GrabResult::Ok;
    const int partWidth = static_cast<int>(right - left), partHeight = static_cast<int>(bottom - top);
    // Where the visible part starts in the output. For x = -10 and width = 100 on a wider screen,
    // left is 0, partWidth 90 and outLeft 10, so columns 0 to 9 keep their zeros. The clipping is
    // needed because X rejects a GetImage that reaches outside the screen.
    const int outLeft = static_cast<int>(left - x), outTop = static_cast<int>(top - y);

    if (!sharedMemoryFailed_ && XShmQueryExtension(display)) {
        Visual* visual = DefaultVisual(display, screen);
        const int screenDepth = DefaultDepth(display, screen);
        if (!segment_) segment_ = new SharedSegment;
        XImage* image =
            XShmCreateImage(display, visual, static_cast<unsigned int>(screenDepth), ZPixmap, nullptr, &segment_->info,
                            static_cast<unsigned int>(partWidth), static_cast<unsigned int>(partHeight));
        if (image) {
            const size_t needed = static_cast<size_t>(image->bytes_per_line) * partHeight;
            if (needed > segment_->size) {
                if (segment_->size) {
                    XShmDetach(display, &segment_->info);
                    XSync(display, False);
                    shmdt(segment_->info.shmaddr);
                    // Back to 0, so that if no new segment can be made the unmapped one is not
                    // taken for usable below.
                    segment_->size = 0;
                }
                // At least a whole screen, so that later grabs reuse the segment.
                const size_t size =
                    std::max(needed, static_cast<size_t>(image->bytes_per_line / std::max(partWidth, 1)) * screenWidth *
                                         screenHeight);
                const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
                // shmat reports failure as the address -1, not as null.
                void* address = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
                if (address != reinterpret_cast<void*>(-1)) {
                    segment_->info.shmid = id;
                    segment_->info.shmaddr = static_cast<char*>(address);
                    segment_->info.readOnly = False;
                    XShmAttach(display, &segment_->info);
                    // Waits until the server has handled the attach, before the segment is marked
                    // for removal. A refused attach raises an X error that the script connection
                    // ignores, so it shows up only when XShmGetImage fails.
                    XSync(display, False);
                    segment_->size = size;
                }
                if (id >= 0) shmctl(id, IPC_RMID, nullptr); // freed once both sides let go
            }
            bool grabbed = false;
            if (segment_->size >= needed) {
                image->data = segment_->info.shmaddr;
                // False when the server could not attach the segment (another host, another IPC namespace).
                grabbed = XShmGetImage(display, root, image, static_cast<int>(left), static_cast<int>(top), AllPlanes);
                if (grabbed) copyInto(image, outLeft, outTop, width, pixels);
            }
            image->data = nullptr; // the segment is not XDestroyImage's to free
            XDestroyImage(image);
            if (grabbed) return GrabResult::Ok;
        }
        // Reached when the image could not be created, no segment could be mapped or the fetch
        // failed. This same call then carries on with XGetImage.
        sharedMemoryFailed_ = true;
    }

    XImage* image =
        XGetImage(display, root, static_cast<int>(left), static_cast<int>(top), static_cast<unsigned int>(partWidth),
                  static_cast<unsigned int>(partHeight), AllPlanes, ZPixmap);
    if (!image) return GrabResult::Failed;
    copyInto(image, outLeft, outTop, width, pixels);
    XDestroyImage(image);
    return GrabResult::Ok;
}

} // namespace platform::x11
