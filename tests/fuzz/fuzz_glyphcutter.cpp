// getbmpchar's cutting on random images: the glyphs are those of the rule as written, done with the plain
// primitives line by line; reading the image back with those glyphs as the library only has to end.
#include "builtins/screen/glyphcutter.h"
#include "builtins/screen/glyphreader.h"
#include "builtins/screen/imageprimitives.h"
#include "fuzzimages.h"

#include <cstdlib>

namespace {

bool inkColumn(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (!IsWhite(image.pixel(x, y))) return true;
    return false;
}

bool ink(const QImage& image, int x, int y) {
    return !IsWhite(image.pixel(x, y));
}

// The width cut keeps column x when, scanning down to the row before the last, an ink pixel of it touches ink
// below it, or in the column before below, beside or above it. A one-column limit always keeps it.
bool keepsColumn(const QImage& line, int x, int maxWidth) {
    if (maxWidth < 2 || x == 0) return true;
    for (int r = 0; r + 1 < line.height(); ++r)
        if (ink(line, x, r) && (ink(line, x, r + 1) || ink(line, x - 1, r + 1) || ink(line, x - 1, r) ||
                                (r > 0 && ink(line, x - 1, r - 1))))
            return true;
    return false;
}

QImage columns(const QImage& line, int from, int to) {
    return line.copy(from, 0, to - from + 1, line.height());
}

std::vector<QImage> plainCut(const QImage& image, int minSpan, int maxWidth, int threshold) {
    QImage rest = CutBorder(ToWorkingFormat(image));
    WhitenLight(rest, threshold);
    if (maxWidth == 0) maxWidth = rest.height();
    std::vector<QImage> glyphs;
    while (rest.height() >= 7) {
        const QImage line = CutBorderRight(CutBorderLeft(TakeFirstLine(rest)));
        const int width = line.width();
        int x = 0, inked = 0, blank = 0;
        while (width > 0 && x < width) {
            if (inkColumn(line, x)) {
                ++inked;
            } else if (inked > 0 && ++blank + inked >= minSpan) {
                const int span = inked + blank;
                glyphs.push_back(CutBorderRight(CutBorderBottom(CutBorderTop(columns(line, x + 1 - span, x - 1)))));
                inked = blank = 0;
                ++x;
                continue;
            }
            const int span = inked + blank;
            if (x == width - 1) {
                glyphs.push_back(CutBorderBottom(CutBorderTop(columns(line, width - span, width - 1))));
                break;
            }
            if (span != maxWidth) {
                ++x;
                continue;
            }
            const bool kept = keepsColumn(line, x, maxWidth);
            glyphs.push_back(CutBorderBottom(CutBorderTop(columns(line, x + 1 - maxWidth, kept ? x : x - 1))));
            inked = blank = 0;
            if (kept) ++x;
        }
        rest = CutBorderTop(DropFirstLine(rest));
    }
    return glyphs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader input(data, size);
    const int minSpan = input.number(-1, 12);
    const int maxWidth = input.number(-1, 24);
    const int threshold = input.number(0, 256);
    const int maxMismatch = input.number(-1, 8);
    const int width = input.number(1, 64), height = input.number(1, 48);
    const QImage image = fuzz::ImageFrom(input, width, height);

    const std::vector<QImage> glyphs = CutGlyphs(image, minSpan, maxWidth, threshold);
    const std::vector<QImage> expected = plainCut(image, minSpan, maxWidth, threshold);
    if (glyphs.size() != expected.size()) std::abort();
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!fuzz::SamePixels(glyphs[i], expected[i])) std::abort();

    std::vector<Glyph> library;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (!glyphs[i].isNull() && glyphs[i].width() > 0 && glyphs[i].height() > 0)
            library.push_back(
                {i % 5 == 4 ? QStringLiteral("BlankSpace") : QString::number(i), ToWorkingFormat(glyphs[i])});
    ReadGlyphText(image, library, threshold, maxMismatch);
    return 0;
}
