// The image operations that capture, picture search and character recognition share: the screen grab with
// the rectangle rule, the white and light tests, the border and text-line cutters, and whitening.
#pragma once

#include "platform/platform.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

// --- pixels ------------------------------------------------------------------------------------------

// A pixel is white when red, green and blue are all 255; alpha is not looked at. Every other pixel is ink.
inline bool IsWhite(QRgb pixel) {
    return (pixel & 0x00ffffffu) == 0x00ffffffu;
}

// Whether row y of a working-format image has ink in columns from..to (none when to < from).
bool InkInRow(const QImage& image, int y, int from, int to);

// The whitening weights. Green is 0.578, not the usual 0.587: glyph libraries are made with exactly these.
inline double Grey(QRgb pixel) {
    return 0.114 * qBlue(pixel) + 0.578 * qGreen(pixel) + 0.299 * qRed(pixel);
}

// Whether whitening with threshold turns the pixel white.
inline bool IsLight(QRgb pixel, int threshold) {
    return Grey(pixel) >= static_cast<double>(threshold);
}

// IsLight for many pixels at once: for each green and blue, the least red that makes the pixel light, worked
// out once with the same double arithmetic (grey only grows with red), so the answers are IsLight's.
class LightTest {
public:
    explicit LightTest(int threshold);
    bool operator()(QRgb pixel) const { return qRed(pixel) >= leastRed_[(pixel & 0xffffu)]; }

private:
    std::vector<std::uint16_t> leastRed_; // by green * 256 + blue; 256: never light
};

// From how many pixels on a LightTest is quicker than IsLight pixel by pixel.
constexpr long long kLightTableFrom = 200000;

// The image in a 32-bit format whose raw pixels are its colours (RGB32 or ARGB32), so that the operations
// here can read scan lines directly. Other formats are converted; a null image stays null.
QImage ToWorkingFormat(const QImage& image);

// --- the screen --------------------------------------------------------------------------------------

// The whole screen as an RGB32 image. NotAvailable when no desktop answers.
platform::Result GrabScreen(platform::Platform& desktop, QImage& image);

// The rectangle between two corners, both included: left = min(x1, x2), width = |x2 - x1| + 1, likewise
// vertically. Parts outside the screen are zero-valued pixels; a rectangle too large for one image gives a
// null image.
platform::Result GrabScreenRect(platform::Platform& desktop, int x1, int y1, int x2, int y2, QImage& image);

// --- cutters (each returns the cut image) ------------------------------------------------------------

// From the first ink row down; unchanged without ink.
QImage CutBorderTop(const QImage& image);
// Up to the last ink row; without ink (or rows) only row 0 remains.
QImage CutBorderBottom(const QImage& image);
// From the first ink column on; unchanged without ink.
QImage CutBorderLeft(const QImage& image);
// Up to the last ink column; without ink the width becomes 0.
QImage CutBorderRight(const QImage& image);
// Top, bottom, left, right, in this order: what "cutborder" does.
QImage CutBorder(const QImage& image);
// The rectangle CutBorder keeps: the bounding box of the ink; empty without ink.
QRect InkBounds(const QImage& image);

// After CutBorderTop, the run of ink rows at the top (to the first blank row). Without a blank row the
// whole image; when row 0 is blank or there are no columns, row 0 alone.
QImage TakeFirstLine(const QImage& image);
// After CutBorderTop, what follows that run (from the first blank row on). Row 0 blank: only row 0 goes;
// no blank row: nothing is left.
QImage DropFirstLine(const QImage& image);

// Every pixel whose grey (the weights above, in double precision) reaches threshold becomes opaque white;
// darker pixels keep their colour.
void WhitenLight(QImage& image, int threshold);
