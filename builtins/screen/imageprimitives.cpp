#include "imageprimitives.h"

#include "runtime/valuelimits.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const QRgb* row(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// The loops below read width and height once: QImage's accessors are calls into the library, which cost as
// much as the pixel test itself.
bool rowHasInk(const QImage& image, int y) {
    return InkInRow(image, y, 0, image.width() - 1);
}

bool columnHasInk(const QImage& image, int x) {
    const int height = image.height();
    for (int y = 0; y < height; ++y)
        if (!IsWhite(row(image, y)[x])) return true;
    return false;
}

// The first ink row at or after from, or -1.
int firstInkRow(const QImage& image, int from = 0) {
    for (int y = from; y < image.height(); ++y)
        if (rowHasInk(image, y)) return y;
    return -1;
}

// The last ink row, or -1.
int lastInkRow(const QImage& image) {
    int y = image.height() - 1;
    while (y >= 0 && !rowHasInk(image, y))
        --y;
    return y;
}

// The first blank row at or after from, or -1.
int firstBlankRow(const QImage& image, int from = 0) {
    for (int y = from; y < image.height(); ++y)
        if (!rowHasInk(image, y)) return y;
    return -1;
}

// The platform's pixels become the image's without a copy: the image owns them from here on.
QImage imageOf(platform::Image&& grabbed) {
    if (grabbed.pixels.empty() || grabbed.width <= 0 || grabbed.height <= 0) return QImage();
    auto* pixels = new std::vector<std::uint32_t>(std::move(grabbed.pixels));
    return QImage(
        reinterpret_cast<uchar*>(pixels->data()), grabbed.width, grabbed.height, grabbed.width * 4,
        QImage::Format_RGB32, [](void* data) { delete static_cast<std::vector<std::uint32_t>*>(data); }, pixels);
}

} // namespace

bool InkInRow(const QImage& image, int y, int from, int to) {
    const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return std::any_of(pixels + from, pixels + to + 1, [](QRgb pixel) { return !IsWhite(pixel); });
}

LightTest::LightTest(int threshold) : leastRed_(65536) {
    for (int green = 0; green < 256; ++green)
        for (int blue = 0; blue < 256; ++blue) {
            const auto lightWith = [&](int red) { return IsLight(qRgb(red, green, blue), threshold); };
            // A first guess from the weights, then corrected against the exact test.
            const double base = 0.114 * blue + 0.578 * green;
            int red = static_cast<int>(std::ceil((threshold - base) / 0.299));
            red = std::max(0, std::min(256, red));
            while (red > 0 && lightWith(red - 1))
                --red;
            while (red < 256 && !lightWith(red))
                ++red;
            leastRed_[static_cast<size_t>(green) * 256 + blue] = static_cast<std::uint16_t>(red);
        }
}

QImage ToWorkingFormat(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

platform::Result GrabScreen(platform::Platform& desktop, QImage& image) {
    image = QImage();
    int width = 0, height = 0;
    platform::Result result = desktop.screen().screenSize(width, height);
    if (!result.ok()) return result;
    platform::Image grabbed;
    result = desktop.screen().grabScreen(0, 0, width, height, grabbed);
    if (result.ok()) image = imageOf(std::move(grabbed));
    return result;
}

platform::Result GrabScreenRect(platform::Platform& desktop, int x1, int y1, int x2, int y2, QImage& image) {
    image = QImage();
    const long long width = std::llabs(static_cast<long long>(x2) - x1) + 1;
    const long long height = std::llabs(static_cast<long long>(y2) - y1) + 1;
    // Larger than a picture may be: a null image, as QImage::copy() gives for what it cannot hold. Each side
    // is checked first, so that the product of two sides of 2^32 pixels does not overflow.
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels) {
        int screenWidth = 0, screenHeight = 0;
        const platform::Result reached = desktop.screen().screenSize(screenWidth, screenHeight);
        return reached == platform::Status::NotAvailable ? reached : platform::Result::success();
    }
    platform::Image grabbed;
    const platform::Result result = desktop.screen().grabScreen(qMin(x1, x2), qMin(y1, y2), static_cast<int>(width),
                                                                static_cast<int>(height), grabbed);
    if (result.ok()) image = imageOf(std::move(grabbed));
    return result == platform::Status::Failed ? platform::Result::success() : result;
}

QImage CutBorderTop(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    const int top = firstInkRow(image);
    return top <= 0 ? image : image.copy(0, top, image.width(), image.height() - top);
}

QImage CutBorderBottom(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    const int bottom = lastInkRow(image);
    if (bottom == image.height() - 1) return image;
    return image.copy(0, 0, image.width(), bottom < 0 ? 1 : bottom + 1);
}

QImage CutBorderLeft(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    int left = 0;
    while (left < image.width() && !columnHasInk(image, left))
        ++left;
    return left == 0 || left == image.width() ? image : image.copy(left, 0, image.width() - left, image.height());
}

QImage CutBorderRight(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    int right = image.width() - 1;
    while (right >= 0 && !columnHasInk(image, right))
        --right;
    if (right == image.width() - 1) return image;
    return image.copy(0, 0, right + 1, image.height());
}

// All ink lies in the rows from the first ink row to the last, so the side cutters keep the columns of the
// ink's bounding box: CutBorder is one copy of the box (none when it is the whole image), not four.
QRect InkBounds(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    const int top = firstInkRow(image);
    if (top < 0) return QRect();
    const int bottom = lastInkRow(image);
    const int width = image.width();
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* pixels = row(image, y);
        for (int x = 0; x < left; ++x)
            if (!IsWhite(pixels[x])) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (!IsWhite(pixels[x])) {
                right = x;
                break;
            }
    }
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

QImage CutBorder(const QImage& source) {
    const QImage image = ToWorkingFormat(source);
    const QRect box = InkBounds(image);
    if (box.isEmpty()) return QImage(); // no ink: CutBorderRight leaves no columns
    return box == image.rect() ? image : image.copy(box);
}

QImage TakeFirstLine(const QImage& source) {
    const QImage image = CutBorderTop(source);
    const int blank = firstBlankRow(image);
    if (blank < 0) return image;
    return image.copy(0, 0, image.width(), blank == 0 ? 1 : blank);
}

QImage DropFirstLine(const QImage& source) {
    const QImage image = CutBorderTop(source);
    const int blank = firstBlankRow(image);
    if (blank < 0) return QImage();
    const int from = blank == 0 ? 1 : blank;
    return image.copy(0, from, image.width(), image.height() - from);
}

namespace {

template <class Light> void whitenWith(QImage& image, const Light& light) {
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Without a branch: on noise or dithering, light and dark alternate at random and a branch would be
        // guessed wrong every other pixel.
        for (int x = 0; x < width; ++x)
            pixels[x] |= 0u - static_cast<QRgb>(light(pixels[x])); // all ones: opaque white
    }
}

} // namespace

void WhitenLight(QImage& image, int threshold) {
    image = ToWorkingFormat(image);
    // The table pays for itself from a few hundred thousand pixels on.
    if (static_cast<long long>(image.width()) * image.height() >= kLightTableFrom)
        whitenWith(image, LightTest(threshold));
    else
        whitenWith(image, [threshold](QRgb pixel) { return IsLight(pixel, threshold); });
}
