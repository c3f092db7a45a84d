#include "glyphreader.h"

#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/textlines.h"

#include <algorithm>

namespace {

// A picture reduced to what the comparison looks at: whether each pixel's green component is 255.
struct BackgroundMask {
    int width = 0, height = 0;
    std::vector<char> background; // row by row

    explicit BackgroundMask(const QImage& image) : width(image.width()), height(image.height()) {
        background.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                background[static_cast<size_t>(y) * width + x] = qGreen(pixels[x]) == 255;
        }
    }
    bool at(int x, int y) const { return background[static_cast<size_t>(y) * width + x]; }
};

struct LibraryGlyph {
    QString text; // what a fit appends
    bool blankSpace;
    BackgroundMask mask;
};

// One text line being read: its pixels as the comparison sees them, and the ink rows of each column.
class LineReader {
public:
    LineReader(const QImage& line, const std::vector<LibraryGlyph>& glyphs, int maxMismatch)
        : mask_(line), glyphs_(glyphs), maxMismatch_(maxMismatch) {
        for (const LibraryGlyph& glyph : glyphs)
            widest_ = std::max(widest_, glyph.mask.width);
        inkTop_.assign(static_cast<size_t>(mask_.width), -1);
        inkBottom_.assign(static_cast<size_t>(mask_.width), -1);
        for (int y = 0; y < line.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(line.constScanLine(y));
            for (int x = 0; x < mask_.width; ++x)
                if (!IsWhite(pixels[x])) {
                    if (inkTop_[x] < 0) inkTop_[x] = y;
                    inkBottom_[x] = y;
                }
        }
    }

    // Reads the line, or the part of it before a stop request: a screen of text with a large library and a
    // lenient mismatch compares for seconds.
    QString read(const std::function<bool()>& stopped) {
        QString text;
        for (int left = 0; left < mask_.width;) {
            if (stopped && stopped()) break;
            measure(left);
            const LibraryGlyph* fit = nullptr;
            for (const LibraryGlyph& glyph : glyphs_)
                if (fits(glyph, left)) {
                    fit = &glyph;
                    break;
                }
            if (!fit) {
                ++left; // nothing fits here: the column is skipped
                continue;
            }
            text += fit->text;
            left += fit->mask.width; // at or past the end, the line is done
        }
        return text;
    }

private:
    // The rows a glyph of each width is compared with at this place: the ink rows of the columns under it
    // (CutBorderTop and CutBorderBottom of that cut). Columns past the line's end are zero pixels, ink in
    // every row; without ink only row 0 remains.
    void measure(int left) {
        spanTop_.assign(static_cast<size_t>(widest_) + 1, 0);
        spanHeight_.assign(static_cast<size_t>(widest_) + 1, 1);
        int top = -1, bottom = -1;
        for (int width = 1; width <= widest_; ++width) {
            const int x = left + width - 1;
            if (x >= mask_.width) {
                top = 0;
                bottom = mask_.height - 1;
            } else if (inkTop_[x] >= 0) {
                top = top < 0 ? inkTop_[x] : std::min(top, inkTop_[x]);
                bottom = std::max(bottom, inkBottom_[x]);
            }
            spanTop_[width] = top < 0 ? 0 : top;
            spanHeight_[width] = top < 0 ? 1 : bottom - top + 1;
        }
    }

    bool fits(const LibraryGlyph& glyph, int left) const {
        const BackgroundMask& shape = glyph.mask;
        const int top = glyph.blankSpace ? 0 : spanTop_[shape.width];
        const int height = glyph.blankSpace ? mask_.height : spanHeight_[shape.width];
        if (height != shape.height) return false;
        int differing = 0;
        for (int x = 0; x < shape.width; ++x) {
            const int column = left + x;
            for (int y = 0; y < shape.height; ++y) {
                const bool background = column < mask_.width && mask_.at(column, top + y);
                if (background != shape.at(x, y) && ++differing > maxMismatch_) return false;
            }
        }
        return true;
    }

    BackgroundMask mask_;
    const std::vector<LibraryGlyph>& glyphs_;
    int maxMismatch_;
    int widest_ = 0;
    std::vector<int> inkTop_, inkBottom_;   // per column, -1 without ink
    std::vector<int> spanTop_, spanHeight_; // per glyph width, at the current place
};

// The part of image inside box, reading image's pixels where they are: a whole screen's copy costs more than
// its reading when the library is small. Valid while image lives unchanged.
QImage viewOf(const QImage& image, const QRect& box) {
    if (box.isEmpty()) return QImage();
    const uchar* first = image.constScanLine(box.top()) + static_cast<size_t>(box.left()) * sizeof(QRgb);
    return QImage(first, box.width(), box.height(), image.bytesPerLine(), image.format());
}

} // namespace

QString ReadGlyphText(QImage image, const std::vector<Glyph>& library, int threshold, int maxMismatch,
                      const std::function<bool()>& stopped) {
    const auto stopRequested = [&stopped] { return stopped && stopped(); };
    std::vector<LibraryGlyph> glyphs;
    glyphs.reserve(library.size());
    for (const Glyph& glyph : library) {
        const bool blankSpace = glyph.name == QLatin1String(kBlankSpaceGlyph);
        glyphs.push_back(
            {blankSpace ? QStringLiteral(" ") : glyph.name, blankSpace, BackgroundMask(ToWorkingFormat(glyph.image))});
    }
    image = ToWorkingFormat(image); // whitened in place when the caller gave the picture up
    WhitenLight(image, threshold);
    if (stopRequested()) return QString();
    const QImage prepared = viewOf(image, InkBounds(image)); // CutBorder without the copy
    QString text;
    for (TextLines lines(prepared); lines.atLine(); lines.next()) {
        if (stopRequested()) break;
        const QImage line = CutBorderRight(lines.line()); // blank columns at its start stay
        if (line.width() > 0) text += LineReader(line, glyphs, std::max(maxMismatch, 0)).read(stopped);
        text += QStringLiteral("\r\n");
    }
    text.chop(2);
    return text;
}
