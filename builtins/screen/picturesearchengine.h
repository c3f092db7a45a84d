// Finding a picture in a screen image by the green component: the first candidate position in scan order
// (leftmost X, then topmost Y) where at most maxMismatch pixels lie outside the tolerance.
#pragma once

#include "builtins/screen/candidatescan.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct PictureSearch {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // corners of the search bounds, in any order
    int threshold = 0;                  // 1..254 whitens screen and picture first; other values do not
    int tolerance = 0;                  // allowed difference of the green component per pixel
    int maxMismatch = 0;                // pixels beyond the tolerance that a match may hold
    ScanKernel kernel = ScanKernel::Fastest;
    ScanStopTest stopped; // asked now and then during the scan; true gives the search up, with nothing found
};

// A template pixel's place in the picture and the green values accepted there.
struct RankedPixel {
    int i = 0, j = 0;
    std::uint8_t low = 0, high = 0;
};

// A picture to search for, with what the search works out from it alone and keeps for the next search: its
// pixels in the working format, and for each whitening and tolerance the order in which to compare them (the
// values rarest on the first screen it was searched on come first; any order gives the same answer).
class PictureTemplate {
public:
    explicit PictureTemplate(const QImage& picture);
    ~PictureTemplate();
    PictureTemplate(const PictureTemplate&) = delete;
    PictureTemplate& operator=(const PictureTemplate&) = delete;

    const QImage& image() const { return image_; }
    // Pixels the template holds, for the size of a store of templates.
    qint64 pixelCount() const { return qint64(image_.width()) * image_.height(); }

    // The order for this whitening and tolerance, worked out on first use from the histogram given then.
    const std::vector<RankedPixel>& ranked(int whiten, int tolerance,
                                           const std::array<std::uint32_t, 256>& histogram) const;

private:
    QImage image_;
    struct Orders;
    std::unique_ptr<Orders> orders_;
};

// The top-left corner of the match. Candidates run from left while X < right - width of the picture (and
// likewise for Y), so the last column and row of positions are never tried; right (bottom) is the screen's
// width (height) when it is 0 or equals left (top). Pixels outside the screen image read as 0. A null
// picture is never found.
std::optional<QPoint> FindPicture(const QImage& screen, const PictureTemplate& picture, const PictureSearch& search);
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, const PictureSearch& search);
