/*
 * Finds the first place on the screen where the picture fits, going down each column before moving
 * to the next and comparing the green channel only. Both images are whitened first when the
 * threshold is in range, and the first place whose mismatches stay within the budget is returned.
 */
#include "plainpicturesearch.h"

#include "builtins/screen/imageprimitives.h"

#include <vector>

std::optional<QPoint> PlainPictureSearch(QImage screen, QImage picture, const PictureSearch& s) {
    if (picture.isNull()) return std::nullopt;
    if (s.threshold >= 1 && s.threshold <= 254) {
        WhitenLight(screen, s.threshold);
        WhitenLight(picture, s.threshold);
    }
    const long long tw = picture.width(), th = picture.height();
    const long long left = std::min(s.x1, s.x2), top = std::min(s.y1, s.y2);
    long long right = std::max(s.x1, s.x2), bottom = std::max(s.y1, s.y2);
    // A far edge of 0, or one equal to the near edge, stands for the screen's edge: x1 = x2 = 0
    // searches the full width.
    if (right == 0 || right == left) right = screen.width();
    if (bottom == 0 || bottom == top) bottom = screen.height();
    std::vector<int> table(static_cast<size_t>(tw * th));
    for (int i = 0; i < tw; ++i)
        for (int j = 0; j < th; ++j)
            table[static_cast<size_t>(i * th + j)] = qGreen(picture.pixel(i, j));
    const auto green = [&](long long x, long long y) {
        return x >= 0 && y >= 0 && x < screen.width() && y < screen.height()
                   ? qGreen(screen.pixel(static_cast<int>(x), static_cast<int>(y)))
                   : 0;
    };
    const long long tolerance = s.tolerance;
    // The bound is exclusive: right 100 and a picture 10 wide give 89 as the last x.
    for (long long x = left; x < right - tw; ++x)
        for (long long y = top; y < bottom - th; ++y) {
            long long mismatches = 0;
            bool rejected = false;
            for (int i = 0; i < tw && !rejected; ++i)
                for (int j = 0; j < th && !rejected; ++j) {
                    const long long g = green(x + i, y + j), t = table[static_cast<size_t>(i * th + j)];
                    // With maxMismatch 2 the third bad pixel rejects the place; with 0 the first
                    // does.
                    if (g < t - tolerance || g > t + tolerance) rejected = ++mismatches > s.maxMismatch;
                }
            if (!rejected) return QPoint(static_cast<int>(x), static_cast<int>(y));
        }
    return std::nullopt;
}
