/*
 * Copies a rectangle of the desktop into a picture of exactly the requested size, even where the
 * rectangle reaches beyond the screens. grabScreenRect checks the size, clips the rectangle to the
 * virtual screen and lets blitScreen fetch the clipped part into a temporary buffer. It then
 * places that part, row by row, at its offset in a zero-filled picture. The output is emptied
 * first and filled only at the end, so a failure never leaves half a picture.
 */
#include "screengrab.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace platform::win32 {

namespace {

// The most pixels one grab may hold: four bytes each must stay below 2 GiB, as for any 32-bit image.
constexpr long long kMaxPixels = INT_MAX / 4;

// BitBlt of the screen's rectangle (x, y, width, height) into rows of 0x00RRGGBB pixels.
bool blitScreen(int x, int y, int width, int height, std::uint32_t* target) {
    // A null window gives the context of the whole screen. It goes back with ReleaseDC, whereas
    // the memory context created from it is destroyed with DeleteDC.
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    bool copied = false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory behind bits, so the pixels must be copied out before
    // DeleteObject.
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // CAPTUREBLT: layered (translucent) windows are part of what the user sees.
        copied = BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch drawing calls; the flush makes sure that the blit has finished before the
        // memory is read directly.
        GdiFlush();
        if (copied) std::memcpy(target, bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
        // back first.
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

} // namespace

Status primaryScreenSize(int& width, int& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    return width > 0 && height > 0 ? Status::Ok : Status::NotAvailable;
}

Status grabScreenRect(int x, int y, int width, int height, Image& out) {
    out = Image{};
    if (width <= 0 || height <= 0) return Status::Ok;
    // Multiplied in 64 bits: 50000 x 50000 is 2,500,000,000, which would overflow an int before it
    // could be compared with the limit of 536,870,911.
    if (static_cast<long long>(width) * height > kMaxPixels) return Status::Failed;
    // The left and top edges are negative when a monitor stands to the left of or above the
    // primary one.
    const long long screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const long long screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const long long screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const long long screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (screenRight <= screenLeft || screenBottom <= screenTop) return Status::NotAvailable;

    Image image;
    try {
        image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    } catch (const std::bad_alloc&) {
        return Status::Failed;
    }
    image.width = width;
    image.height = height;
    const long long left = std::max<long long>(x, screenLeft);
    const long long top = std::max<long long>(y, screenTop);
    // Widened before adding, so that x + width cannot overflow when x is close to INT_MAX.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, screenRight);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, screenBottom);
    // A rectangle entirely off the screens skips the copy and is still Ok, with every pixel zero.
    if (left < right && top < bottom) {
        const int partWidth = static_cast<int>(right - left);
        const int partHeight = static_cast<int>(bottom - top);
        std::vector<std::uint32_t> part;
        try {
            part.resize(static_cast<size_t>(partWidth) * static_cast<size_t>(partHeight));
        } catch (const std::bad_alloc&) {
            return Status::Failed;
        }
        if (!blitScreen(static_cast<int>(left), static_cast<int>(top), partWidth, partHeight, part.data()))
            return Status::Failed;
        const size_t column = static_cast<size_t>(left - x);
        for (int row = 0; row < partHeight; ++row) {
            const std::uint32_t* source = part.data() + static_cast<size_t>(row) * partWidth;
            // With x = -10, width = 100 and a screen starting at 0, left is 0 and column is 10:
            // each row keeps ten zero pixels, then takes the 90 copied ones.
            std::uint32_t* target = image.pixels.data() + static_cast<size_t>(top - y + row) * width + column;
            // The blit does not supply a usable alpha byte, so it is set to opaque here.
            for (int i = 0; i < partWidth; ++i)
                target[i] = source[i] | 0xFF000000u;
        }
    }
    out = std::move(image);
    return Status::Ok;
}

} // namespace platform::win32
