/*
 * Converts a picture to RGB32 and copies it so that pixel (x, y) lands at index y * width + x.
 */
#include "platformimage.h"

platform::Image PlatformImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    platform::Image out;
    out.width = image.width();
    out.height = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.pixels.push_back(image.pixel(x, y));
    return out;
}
