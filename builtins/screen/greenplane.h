// The green components of a screen image over a rectangle of screen positions, one byte each, whitened
// where asked and 0 outside the screen, with room after every row for wide vector loads.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

class GreenPlane {
public:
    // Bytes readable past the last position of a row (and of the last row).
    static constexpr int kPadding = 64;

    // The rectangle [left, left + width) x [top, top + height) of screen positions; whitenThreshold 0 leaves
    // the colours as they are, otherwise a pixel that IsLight reads as 255. screen must be 32-bit.
    GreenPlane(const QImage& screen, long long left, long long top, int width, int height, int whitenThreshold);

    int stride() const { return stride_; }
    // The byte of screen position (x, y), which lies in the rectangle.
    const std::uint8_t* at(long long x, long long y) const {
        return bytes_.data() + static_cast<size_t>(y - top_) * stride_ + static_cast<size_t>(x - left_);
    }

    // How many of a sample of the plane's bytes hold each value.
    std::array<std::uint32_t, 256> histogram() const;

private:
    long long left_, top_;
    int width_, height_, stride_;
    std::vector<std::uint8_t> bytes_;
};
