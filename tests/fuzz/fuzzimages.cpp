/*
 * Images are drawn from the reader in a fixed order, one byte for the format and then one per
 * pixel, row by row, so the same input always rebuilds the same image.
 */
#include "fuzzimages.h"

namespace fuzz {

QImage ImageFrom(Reader& input, int width, int height) {
    static const QRgb palette[] = {0xffffffff, 0xff000000, 0xff808080, 0xffc0c0c0, 0xfffefefe, 0xff20a040,
                                   0x80ffffff, 0xffa0ffa0, 0xff10ff10, 0xff646464, 0xffffff00, 0xff00ffff};
    const bool alpha = input.byte() & 1;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int pick = input.byte();
            // 240 is 20 times the 12 palette entries, so each is equally likely; the other 16
            // values give scattered colours, the shift leaving 24 bits so that alpha stays 0xff.
            const QRgb colour = pick < 240 ? palette[pick % std::size(palette)]
                                           : 0xff000000u | static_cast<QRgb>(pick * 2654435761u >> 8);
            image.setPixel(x, y, colour);
        }
    return image;
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    // A common format lets an RGB32 image equal an ARGB32 one, its pixels counting as opaque.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace fuzz
