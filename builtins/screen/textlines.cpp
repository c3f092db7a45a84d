/*
 * Marks each row as ink or blank once, ink being any non-white pixel, then walks down the image by
 * moving top_ over those marks. Copying a line leaves top_ alone, so callers alternate line() and
 * next() while atLine() holds.
 */
#include "textlines.h"

#include "builtins/screen/imageprimitives.h"

#include <algorithm>

TextLines::TextLines(const QImage& image) : image_(ToWorkingFormat(image)), height_(image_.height()) {
    rowHasInk_.resize(static_cast<size_t>(height_));
    const int width = image_.width();
    for (int y = 0; y < height_; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        rowHasInk_[y] = std::any_of(pixels, pixels + width, [](QRgb pixel) { return !IsWhite(pixel); });
    }
}

int TextLines::firstInkRow(int from) const {
    for (int y = from; y < height_; ++y)
        if (rowHasInk_[y]) return y;
    return -1;
}

int TextLines::firstBlankRow(int from) const {
    for (int y = from; y < height_; ++y)
        if (!rowHasInk_[y]) return y;
    return -1;
}

QImage TextLines::line() const {
    const int ink = firstInkRow(top_);
    const int start = ink < 0 ? top_ : ink; // CutBorderTop
    const int blank = firstBlankRow(start);
    // No ink below gives blank == start, so a single blank row is cut and the height never reaches
    // 0.
    const int end = blank < 0 ? height_ : blank == start ? start + 1 : blank;
    return image_.copy(0, start, image_.width(), end - start);
}

void TextLines::next() {
    const int ink = firstInkRow(top_);
    const int start = ink < 0 ? top_ : ink;
    const int blank = firstBlankRow(start);
    top_ = blank < 0 ? height_ : blank == start ? start + 1 : blank; // DropFirstLine
    const int nextInk = firstInkRow(top_);
    // With ink in rows 2-4 and from 7 on, top_ goes from 0 to 5, then to 7.
    if (nextInk >= 0) top_ = nextInk; // CutBorderTop
}
