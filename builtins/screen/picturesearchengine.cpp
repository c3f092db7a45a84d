#include "picturesearchengine.h"

#include "builtins/screen/imageprimitives.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define RVX_SEARCH_SSE2 1
#endif

// How the search stays exact while it is fast: only the number of mismatches of a candidate decides, never
// the order in which its pixels are compared, and the winner is the least (X, Y) among the candidates that
// pass. So the screen's green plane is extracted once, the template's pixels are compared rarest value
// first (a pixel whose value the screen seldom shows rejects most positions at once), and sixteen
// neighbouring X positions are tested together; a strip of X positions is scanned down all its rows, and
// the first strip holding a match holds the winner.

namespace {

using Coord = long long; // bounds and positions: corners near the int limits must not overflow

constexpr int kLanes = 16;

// One template pixel: where it lies relative to a candidate's corner in the plane, and the green values
// that count as equal to it ([low, high]; low > high when nothing does).
struct TemplatePixel {
    std::ptrdiff_t offset = 0;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
};

// The screen's green components (whitened where asked) over the rectangle of screen coordinates
// [left, left + width) x [top, top + height), 0 outside the screen, with padding on the right for the
// vector loads.
class GreenPlane {
public:
    GreenPlane(const QImage& screen, Coord left, Coord top, int width, int height, int whitenThreshold)
        : left_(left), top_(top), stride_(width + kLanes), height_(height),
          bytes_(static_cast<size_t>(stride_) * height + kLanes, 0) {
        const Coord fromX = std::max<Coord>(left, 0), toX = std::min<Coord>(left + width, screen.width());
        for (int row = 0; row < height; ++row) {
            const Coord y = top + row;
            if (y < 0 || y >= screen.height() || fromX >= toX) continue;
            const auto* source = reinterpret_cast<const QRgb*>(screen.constScanLine(static_cast<int>(y)));
            std::uint8_t* target = bytes_.data() + static_cast<size_t>(row) * stride_ + (fromX - left);
            source += fromX;
            const Coord count = toX - fromX;
            if (whitenThreshold)
                for (Coord x = 0; x < count; ++x)
                    target[x] = IsLight(source[x], whitenThreshold) ? 255 : static_cast<std::uint8_t>(source[x] >> 8);
            else
                for (Coord x = 0; x < count; ++x)
                    target[x] = static_cast<std::uint8_t>(source[x] >> 8);
        }
    }

    int stride() const { return stride_; }
    // The byte of screen position (x, y), which must lie in the plane.
    const std::uint8_t* at(Coord x, Coord y) const {
        return bytes_.data() + static_cast<size_t>(y - top_) * stride_ + (x - left_);
    }

    // How many sampled pixels show each green value.
    std::array<std::uint32_t, 256> histogram() const {
        std::array<std::uint32_t, 256> counts{};
        const int width = stride_ - kLanes;
        for (int row = 0; row < height_; row += 3)
            for (int col = 0; col < width; col += 2)
                ++counts[bytes_[static_cast<size_t>(row) * stride_ + col]];
        return counts;
    }

private:
    Coord left_, top_;
    int stride_, height_;
    std::vector<std::uint8_t> bytes_;
};

// The template's pixels in comparison order, rarest first on this screen.
std::vector<TemplatePixel> templatePixels(const QImage& picture, int whitenThreshold, int tolerance, int stride,
                                          const std::array<std::uint32_t, 256>& histogram) {
    std::array<std::uint64_t, 257> cumulative{};
    for (int value = 0; value < 256; ++value)
        cumulative[value + 1] = cumulative[value] + histogram[value];
    struct Ranked {
        TemplatePixel pixel;
        std::uint64_t frequency;
        std::uint32_t spread;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<size_t>(picture.width()) * picture.height());
    for (int j = 0; j < picture.height(); ++j) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(j));
        for (int i = 0; i < picture.width(); ++i) {
            const int value = whitenThreshold && IsLight(line[i], whitenThreshold) ? 255 : qGreen(line[i]);
            TemplatePixel pixel;
            pixel.offset = static_cast<std::ptrdiff_t>(j) * stride + i;
            std::uint64_t frequency = 0;
            if (tolerance < 0) { // every value mismatches
                pixel.low = 255;
                pixel.high = 0;
            } else {
                pixel.low = static_cast<std::uint8_t>(std::max(0, value - tolerance));
                pixel.high = static_cast<std::uint8_t>(std::min(255, value + tolerance));
                frequency = cumulative[pixel.high + 1] - cumulative[pixel.low];
            }
            // Equally rare pixels are taken in a scattered order: neighbours tend to agree with each other.
            const std::uint32_t index = static_cast<std::uint32_t>(j) * 65536u + static_cast<std::uint32_t>(i);
            ranked.push_back({pixel, frequency, index * 2654435761u});
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.frequency != b.frequency ? a.frequency < b.frequency : a.spread < b.spread;
    });
    std::vector<TemplatePixel> pixels;
    pixels.reserve(ranked.size());
    for (const Ranked& entry : ranked)
        pixels.push_back(entry.pixel);
    return pixels;
}

bool mismatches(std::uint8_t value, const TemplatePixel& pixel) {
    return value < pixel.low || value > pixel.high;
}

#ifdef RVX_SEARCH_SSE2

// The template pixels as broadcast vectors, in the same order, tested on sixteen positions at a time.
class LaneTemplate {
public:
    LaneTemplate(const std::vector<TemplatePixel>& pixels, std::uint8_t budget)
        : offsets_(pixels.size()), ranges_(pixels.size()), limit_(_mm_set1_epi8(static_cast<char>(budget))) {
        for (size_t k = 0; k < pixels.size(); ++k) {
            offsets_[k] = pixels[k].offset;
            ranges_[k] = {_mm_set1_epi8(static_cast<char>(pixels[k].low)),
                          _mm_set1_epi8(static_cast<char>(pixels[k].high))};
        }
    }

    // Which lanes count from now on (bit i: the candidate at base + i); the others start beyond the budget.
    void restrictTo(unsigned active) {
        active_ = active;
        alignas(16) std::uint8_t start[kLanes];
        for (int lane = 0; lane < kLanes; ++lane)
            start[lane] = (active >> lane) & 1u ? 0 : 255;
        start_ = _mm_load_si128(reinterpret_cast<const __m128i*>(start));
    }

    // The active lanes whose candidate has at most budget (< 255) mismatches.
    unsigned passingLanes(const std::uint8_t* base) const {
        __m128i counts = start_;
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
        unsigned alive = active_;
        for (size_t k = 0; k < offsets_.size(); ++k) {
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offsets_[k]));
            const __m128i distance =
                _mm_or_si128(_mm_subs_epu8(ranges_[k].low, value), _mm_subs_epu8(value, ranges_[k].high));
            counts = _mm_adds_epu8(counts, _mm_andnot_si128(_mm_cmpeq_epi8(distance, zero), one));
            alive = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(counts, limit_), zero)));
            if (!alive) return 0;
        }
        return alive & active_;
    }

private:
    struct Range {
        __m128i low, high;
    };
    std::vector<std::ptrdiff_t> offsets_;
    std::vector<Range> ranges_;
    __m128i limit_;
    __m128i start_ = _mm_setzero_si128();
    unsigned active_ = 0;
};

#else

// Without vector instructions: the same answer, one lane at a time.
class LaneTemplate {
public:
    LaneTemplate(const std::vector<TemplatePixel>& pixels, std::uint8_t budget) : pixels_(pixels), budget_(budget) {}

    void restrictTo(unsigned active) { active_ = active; }

    unsigned passingLanes(const std::uint8_t* base) const {
        unsigned passing = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            if (!((active_ >> lane) & 1u)) continue;
            int count = 0;
            for (const TemplatePixel& pixel : pixels_)
                if (mismatches(base[lane + pixel.offset], pixel) && ++count > budget_) break;
            if (count <= budget_) passing |= 1u << lane;
        }
        return passing;
    }

private:
    std::vector<TemplatePixel> pixels_;
    int budget_;
    unsigned active_ = 0;
};

#endif

struct Position {
    Coord x, y;
    bool operator<(const Position& other) const { return x != other.x ? x < other.x : y < other.y; }
};

// The first match among the candidates [fromX, toX) x [fromY, toY), all of which lie in the plane.
std::optional<Position> firstMatchInPlane(const GreenPlane& plane, const std::vector<TemplatePixel>& pixels,
                                          Coord fromX, Coord toX, Coord fromY, Coord toY, Coord budget) {
    if (budget < 255) {
        LaneTemplate lanes(pixels, static_cast<std::uint8_t>(budget));
        for (Coord stripX = fromX; stripX < toX; stripX += kLanes) {
            const Coord laneCount = std::min<Coord>(kLanes, toX - stripX);
            unsigned active = laneCount == kLanes ? 0xffffu : (1u << laneCount) - 1u;
            lanes.restrictTo(active);
            std::optional<Position> best;
            for (Coord y = fromY; y < toY && active; ++y) {
                const unsigned passing = lanes.passingLanes(plane.at(stripX, y));
                if (!passing) continue;
                int lane = 0;
                while (!((passing >> lane) & 1u))
                    ++lane;
                best = Position{stripX + lane, y};
                active &= (1u << lane) - 1u; // from here only positions further left can win
                lanes.restrictTo(active);
            }
            if (best) return best;
        }
        return std::nullopt;
    }
    // A budget this large leaves little to reject early: the rule itself, rarest pixels first.
    for (Coord x = fromX; x < toX; ++x)
        for (Coord y = fromY; y < toY; ++y) {
            const std::uint8_t* corner = plane.at(x, y);
            Coord count = 0;
            for (const TemplatePixel& pixel : pixels)
                if (mismatches(corner[pixel.offset], pixel) && ++count > budget) break;
            if (count <= budget) return Position{x, y};
        }
    return std::nullopt;
}

} // namespace

std::optional<QPoint> FindPicture(const QImage& screenImage, const QImage& pictureImage, const PictureSearch& search) {
    if (pictureImage.isNull()) return std::nullopt; // a picture that did not decode
    const QImage screen = ToWorkingFormat(screenImage);
    const QImage picture = ToWorkingFormat(pictureImage);
    const int whiten = search.threshold >= 1 && search.threshold <= 254 ? search.threshold : 0;
    const Coord screenWidth = screen.width(), screenHeight = screen.height();
    const Coord width = picture.width(), height = picture.height();

    const Coord left = std::min(search.x1, search.x2), top = std::min(search.y1, search.y2);
    Coord right = std::max(search.x1, search.x2), bottom = std::max(search.y1, search.y2);
    if (right == 0 || right == left) right = screenWidth;
    if (bottom == 0 || bottom == top) bottom = screenHeight;
    const Coord endX = right - width, endY = bottom - height; // candidates X < endX, Y < endY
    if (left >= endX || top >= endY) return std::nullopt;

    const Coord budget = std::max(search.maxMismatch, 0);
    const int tolerance = std::min(search.tolerance, 255);
    if (width * height <= budget) return QPoint(static_cast<int>(left), static_cast<int>(top));

    // Candidates that overlap the screen; the rest see only zeros and all count alike.
    const Coord fromX = std::max(left, 1 - width), toX = std::min(endX, screenWidth);
    const Coord fromY = std::max(top, 1 - height), toY = std::min(endY, screenHeight);
    std::optional<Position> found;
    std::vector<TemplatePixel> pixels;
    if (fromX < toX && fromY < toY) {
        const GreenPlane plane(screen, fromX, fromY, static_cast<int>(toX - 1 + width - fromX),
                               static_cast<int>(toY - 1 + height - fromY), whiten);
        pixels = templatePixels(picture, whiten, tolerance, plane.stride(), plane.histogram());
        found = firstMatchInPlane(plane, pixels, fromX, toX, fromY, toY, budget);
    } else {
        pixels = templatePixels(picture, whiten, tolerance, 0, {});
    }

    // The first candidate wholly outside the screen, when zeros pass.
    const Coord outsideMismatches =
        std::count_if(pixels.begin(), pixels.end(), [](const TemplatePixel& p) { return mismatches(0, p); });
    if (outsideMismatches <= budget) {
        const auto outsideX = [&](Coord x) { return x + width <= 0 || x >= screenWidth; };
        std::optional<Position> outside;
        const Coord outsideY = top + height <= 0 ? top : std::max(top, screenHeight);
        if (outsideX(left))
            outside = Position{left, top};
        else if (outsideY < endY)
            outside = Position{left, outsideY};
        else if (std::max(left, screenWidth) < endX)
            outside = Position{std::max(left, screenWidth), top};
        if (outside && (!found || *outside < *found)) found = outside;
    }
    if (!found) return std::nullopt;
    return QPoint(static_cast<int>(found->x), static_cast<int>(found->y));
}
