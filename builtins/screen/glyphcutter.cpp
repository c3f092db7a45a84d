#include "glyphcutter.h"

#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/textlines.h"

#include <iterator>

namespace {

bool inkAt(const QImage& line, int x, int y) {
    return !IsWhite(reinterpret_cast<const QRgb*>(line.constScanLine(y))[x]);
}

// Whether the column where a glyph reaches maxWidth belongs to it: it does when, scanning down, an ink pixel
// of the column touches ink below it or in the column before (below, beside or above). The last row never
// decides for it.
bool columnJoinsGlyph(const QImage& line, int x) {
    if (x == 0) return true;
    for (int r = 0; r + 1 < line.height(); ++r) {
        if (!inkAt(line, x, r)) continue;
        if (inkAt(line, x, r + 1) || inkAt(line, x - 1, r + 1) || inkAt(line, x - 1, r) ||
            (r > 0 && inkAt(line, x - 1, r - 1)))
            return true;
    }
    return false;
}

// Columns from..to of the line without the blank rows above and below their ink and, with trimRight, without
// the blank columns after it: what the top, bottom and right border cutters make of those columns, in one
// copy where the cutters made up to four. Every glyph starts on an ink column, so there is ink to bound.
QImage glyphIn(const QImage& line, const std::vector<bool>& inkColumn, int from, int to, bool trimRight) {
    int top = 0;
    while (!InkInRow(line, top, from, to))
        ++top;
    int bottom = line.height() - 1;
    while (!InkInRow(line, bottom, from, to))
        --bottom;
    int right = to;
    while (trimRight && !inkColumn[right])
        --right;
    return line.copy(from, top, right - from + 1, bottom - top + 1);
}

void cutLine(const QImage& line, int minSpan, int maxWidth, std::vector<QImage>& glyphs) {
    const int width = line.width();
    std::vector<bool> inkColumn(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < line.height() && !inkColumn[x]; ++y)
            inkColumn[x] = inkAt(line, x, y);
    int ink = 0, blank = 0;
    for (int x = 0; x < width;) {
        if (inkColumn[x]) {
            ++ink;
        } else if (ink > 0) {
            ++blank;
            if (ink + blank >= minSpan) { // gap cut: the glyph ends before this blank column
                const int span = ink + blank;
                glyphs.push_back(glyphIn(line, inkColumn, x + 1 - span, x - 1, true));
                ink = blank = 0;
                ++x;
                continue;
            }
        }
        const int span = ink + blank;
        if (x == width - 1) { // the line's last column ends the last glyph
            glyphs.push_back(glyphIn(line, inkColumn, width - span, width - 1, false));
            return;
        }
        if (span != maxWidth) {
            ++x;
            continue;
        }
        // Width cut. A one-column limit always keeps the column: leaving it out would start the next glyph
        // on the same column and cut it again without end.
        const bool joins = maxWidth < 2 || columnJoinsGlyph(line, x);
        glyphs.push_back(glyphIn(line, inkColumn, x + 1 - maxWidth, joins ? x : x - 1, false));
        ink = blank = 0;
        if (joins) ++x;
    }
}

} // namespace

void CutGlyphLines(const QImage& image, int minSpan, int maxWidth, int threshold, const std::function<bool()>& stopped,
                   const std::function<void(std::vector<QImage>&& lineGlyphs)>& take) {
    QImage prepared = CutBorder(ToWorkingFormat(image));
    WhitenLight(prepared, threshold);
    if (maxWidth == 0) maxWidth = prepared.height();
    for (TextLines lines(prepared); lines.atLine() && !(stopped && stopped()); lines.next()) {
        const QImage line = CutBorderRight(CutBorderLeft(lines.line()));
        if (line.width() == 0) continue;
        std::vector<QImage> glyphs;
        cutLine(line, minSpan, maxWidth, glyphs);
        take(std::move(glyphs));
    }
}

std::vector<QImage> CutGlyphs(const QImage& image, int minSpan, int maxWidth, int threshold,
                              const std::function<bool()>& stopped) {
    std::vector<QImage> glyphs;
    CutGlyphLines(image, minSpan, maxWidth, threshold, stopped, [&glyphs](std::vector<QImage>&& lineGlyphs) {
        glyphs.insert(glyphs.end(), std::make_move_iterator(lineGlyphs.begin()),
                      std::make_move_iterator(lineGlyphs.end()));
    });
    return glyphs;
}
