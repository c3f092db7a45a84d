/*
 * Copies the green byte of each screen pixel under a rectangle into padded rows of bytes. The
 * constructor clips the rectangle to the screen and fills row by row, either with plain green
 * values or with light pixels turned to 255; what it skips keeps the initial 0. After that the
 * plane is only read, and the histogram samples the finished bytes.
 */
#include "greenplane.h"

#include "builtins/screen/imageprimitives.h"

#include <algorithm>
#include <optional>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define RVX_PLANE_SSE2 1
#endif

namespace {

#ifdef RVX_PLANE_SSE2
// Sixteen pixels at a time: the green byte of each 32-bit pixel, packed.
void extractGreen(const QRgb* source, std::uint8_t* target, long long count) {
    // Shifting by 8 and masking leaves green alone in each lane: 0xFF123456 becomes 0x34. No value
    // exceeds 255, so neither packing step saturates, and packing a, b, c, d in this order keeps
    // the pixels in order.
    const __m128i lowByte = _mm_set1_epi32(0xff);
    long long x = 0;
    for (; x + 16 <= count; x += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(source + x);
        const __m128i a = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(in), 8), lowByte);
        const __m128i b = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(in + 1), 8), lowByte);
        const __m128i c = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(in + 2), 8), lowByte);
        const __m128i d = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(in + 3), 8), lowByte);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
    // The pixels left over: of 35, two rounds above take 32 and this loop takes 3.
    for (; x < count; ++x)
        target[x] = static_cast<std::uint8_t>(qGreen(source[x]));
}
#else
void extractGreen(const QRgb* source, std::uint8_t* target, long long count) {
    for (long long x = 0; x < count; ++x)
        target[x] = static_cast<std::uint8_t>(qGreen(source[x]));
}
#endif

template <typename Light>
void whitenGreen(const QRgb* source, std::uint8_t* target, long long count, const Light& light) {
    for (long long x = 0; x < count; ++x)
        target[x] = light(source[x]) ? 255 : static_cast<std::uint8_t>(qGreen(source[x]));
}

} // namespace

// The size of bytes_ is computed from stride_, so stride_ must stay declared before it. A plane
// 100 wide and 10 high has a stride of 164 and 1704 bytes.
GreenPlane::GreenPlane(const QImage& screen, long long left, long long top, int width, int height, int whitenThreshold)
    : left_(left), top_(top), width_(width), height_(height), stride_(width + kPadding),
      bytes_(static_cast<size_t>(stride_) * height + kPadding, 0) {
    // With left -3 and width 10 on a wide screen, columns 0 to 6 are copied, and each row's target
    // starts at byte 3. A rectangle wholly beside the screen stays all 0.
    const long long fromX = std::max<long long>(left, 0);
    const long long toX = std::min<long long>(left + width, screen.width());
    if (fromX >= toX) return;
    // The table of light pixels pays for its making only on large areas: a small one asks pixel by pixel.
    std::optional<LightTest> light;
    if (whitenThreshold && (toX - fromX) * static_cast<long long>(height) >= kLightTableFrom)
        light.emplace(whitenThreshold);
    const auto isLight = [whitenThreshold](QRgb pixel) { return IsLight(pixel, whitenThreshold); };
    for (int row = 0; row < height; ++row) {
        const long long y = top + row;
        // Rows are clipped one at a time, so row still counts from the plane's top and the target
        // stays aligned with it.
        if (y < 0 || y >= screen.height()) continue;
        const QRgb* source = reinterpret_cast<const QRgb*>(screen.constScanLine(static_cast<int>(y))) + fromX;
        std::uint8_t* target = bytes_.data() + static_cast<size_t>(row) * stride_ + (fromX - left);
        if (!whitenThreshold) {
            extractGreen(source, target, toX - fromX);
            continue;
        }
        if (light)
            whitenGreen(source, target, toX - fromX, *light);
        else
            whitenGreen(source, target, toX - fromX, isLight);
    }
}

std::array<std::uint32_t, 256> GreenPlane::histogram() const {
    std::array<std::uint32_t, 256> counts{};
    // Every fourth row and third column: a 10 by 10 plane gives 3 rows of 4, 12 counts in all.
    // Padding is not counted, but zeros for positions outside the screen are.
    for (int row = 0; row < height_; row += 4) {
        const std::uint8_t* line = bytes_.data() + static_cast<size_t>(row) * stride_;
        for (int col = 0; col < width_; col += 3)
            ++counts[line[col]];
    }
    return counts;
}
