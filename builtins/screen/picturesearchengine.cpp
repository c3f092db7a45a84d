#include "picturesearchengine.h"

#include "builtins/screen/candidatescan.h"
#include "builtins/screen/greenplane.h"
#include "builtins/screen/imageprimitives.h"

#include <algorithm>
#include <array>

// How the search stays exact while it is fast: only the number of mismatches of a candidate decides, never
// the order in which its pixels are compared, and the winner is the least (X, Y) among the candidates that
// pass. So the screen's green plane is extracted once, and the template's pixels are compared rarest value
// first: a pixel whose value the screen seldom shows rejects most positions at once.

namespace {

using Coord = long long; // bounds and positions: corners near the int limits must not overflow

// The template's pixels, rarest first on the screen whose histogram is given (how often it shows each value).
std::vector<RankedPixel> rankPixels(const QImage& picture, int whitenThreshold, int tolerance,
                                    const std::array<std::uint32_t, 256>& histogram) {
    std::array<std::uint64_t, 257> cumulative{};
    for (int value = 0; value < 256; ++value)
        cumulative[value + 1] = cumulative[value] + histogram[value];
    struct Ranked {
        RankedPixel pixel;
        std::uint64_t frequency;
        std::uint32_t scatter;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<size_t>(picture.width()) * picture.height());
    for (int j = 0; j < picture.height(); ++j) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(j));
        for (int i = 0; i < picture.width(); ++i) {
            const int value = whitenThreshold && IsLight(line[i], whitenThreshold) ? 255 : qGreen(line[i]);
            RankedPixel pixel;
            pixel.i = i;
            pixel.j = j;
            std::uint64_t frequency = 0;
            if (tolerance < 0) { // no value is close enough
                pixel.low = 255;
                pixel.high = 0;
            } else {
                pixel.low = static_cast<std::uint8_t>(std::max(0, value - tolerance));
                pixel.high = static_cast<std::uint8_t>(std::min(255, value + tolerance));
                frequency = cumulative[pixel.high + 1] - cumulative[pixel.low];
            }
            // Equally rare pixels are taken in a scattered order: neighbours tend to agree with each other.
            const auto index = static_cast<std::uint32_t>(j) * 65536u + static_cast<std::uint32_t>(i);
            ranked.push_back({pixel, frequency, index * 2654435761u});
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.frequency != b.frequency ? a.frequency < b.frequency : a.scatter < b.scatter;
    });
    std::vector<RankedPixel> pixels;
    pixels.reserve(ranked.size());
    for (const Ranked& entry : ranked)
        pixels.push_back(entry.pixel);
    return pixels;
}

// The ranked pixels placed in a plane of this stride.
std::vector<TemplatePixel> placed(const std::vector<RankedPixel>& ranked, int stride) {
    std::vector<TemplatePixel> pixels(ranked.size());
    for (size_t k = 0; k < ranked.size(); ++k) {
        pixels[k].offset = static_cast<std::ptrdiff_t>(ranked[k].j) * stride + ranked[k].i;
        pixels[k].low = ranked[k].low;
        pixels[k].high = ranked[k].high;
    }
    return pixels;
}

} // namespace

struct PictureTemplate::Orders {
    struct Entry {
        int whiten, tolerance;
        std::vector<RankedPixel> pixels;
    };
    std::vector<Entry> entries;
};

PictureTemplate::PictureTemplate(const QImage& picture)
    : image_(picture.isNull() ? QImage() : ToWorkingFormat(picture)), orders_(std::make_unique<Orders>()) {}

PictureTemplate::~PictureTemplate() = default;

const std::vector<RankedPixel>& PictureTemplate::ranked(int whiten, int tolerance,
                                                        const std::array<std::uint32_t, 256>& histogram) const {
    for (const Orders::Entry& entry : orders_->entries)
        if (entry.whiten == whiten && entry.tolerance == tolerance) return entry.pixels;
    orders_->entries.push_back({whiten, tolerance, rankPixels(image_, whiten, tolerance, histogram)});
    return orders_->entries.back().pixels;
}

std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, const PictureSearch& search) {
    if (picture.isNull()) return std::nullopt; // a picture that did not decode
    return FindPicture(screen, PictureTemplate(picture), search);
}

std::optional<QPoint> FindPicture(const QImage& screenImage, const PictureTemplate& pictureTemplate,
                                  const PictureSearch& search) {
    const QImage& picture = pictureTemplate.image();
    if (picture.isNull()) return std::nullopt; // a picture that did not decode
    const QImage screen = ToWorkingFormat(screenImage);
    const int whiten = search.threshold >= 1 && search.threshold <= 254 ? search.threshold : 0;
    const Coord screenWidth = screen.width(), screenHeight = screen.height();
    const Coord width = picture.width(), height = picture.height();

    const Coord left = std::min(search.x1, search.x2), top = std::min(search.y1, search.y2);
    Coord right = std::max(search.x1, search.x2), bottom = std::max(search.y1, search.y2);
    if (right == 0 || right == left) right = screenWidth;
    if (bottom == 0 || bottom == top) bottom = screenHeight;
    const Coord endX = right - width, endY = bottom - height; // candidates: X < endX, Y < endY
    if (left >= endX || top >= endY) return std::nullopt;

    const Coord budget = std::max(search.maxMismatch, 0);
    const int tolerance = std::min(search.tolerance, 255);
    if (width * height <= budget) return QPoint(static_cast<int>(left), static_cast<int>(top));

    // Candidates that overlap the screen are scanned; all the others see only zeros and count alike.
    const Coord fromX = std::max(left, 1 - width), toX = std::min(endX, screenWidth);
    const Coord fromY = std::max(top, 1 - height), toY = std::min(endY, screenHeight);
    std::optional<Candidate> found;
    std::vector<TemplatePixel> pixels;
    if (fromX < toX && fromY < toY) {
        const GreenPlane plane(screen, fromX, fromY, static_cast<int>(toX - 1 + width - fromX),
                               static_cast<int>(toY - 1 + height - fromY), whiten);
        pixels = placed(pictureTemplate.ranked(whiten, tolerance, plane.histogram()), plane.stride());
        found = FirstPassingCandidate(plane, pixels, fromX, toX, fromY, toY, budget, search.kernel, search.stopped);
        if (search.stopped && search.stopped()) return std::nullopt;
    } else {
        pixels = placed(rankPixels(picture, whiten, tolerance, {}), 0); // only the count matters here
    }

    // The first candidate wholly outside the screen, when zeros pass.
    const Coord zeroMismatches =
        std::count_if(pixels.begin(), pixels.end(), [](const TemplatePixel& p) { return p.low > 0 || p.high < p.low; });
    if (zeroMismatches <= budget) {
        const Coord outsideY = top + height <= 0 ? top : std::max(top, screenHeight);
        std::optional<Candidate> outside;
        if (left + width <= 0 || left >= screenWidth)
            outside = Candidate{left, top};
        else if (outsideY < endY)
            outside = Candidate{left, outsideY};
        else if (std::max(left, screenWidth) < endX)
            outside = Candidate{std::max(left, screenWidth), top};
        if (outside && (!found || *outside < *found)) found = outside;
    }
    if (!found) return std::nullopt;
    return QPoint(static_cast<int>(found->x), static_cast<int>(found->y));
}
