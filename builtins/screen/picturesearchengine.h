// Finding a picture in a screen image by the green component: the first candidate position in scan order
// (leftmost X, then topmost Y) where at most maxMismatch pixels lie outside the tolerance.
#pragma once

#include "builtins/screen/candidatescan.h"

#include <QImage>
#include <QPoint>
#include <optional>

struct PictureSearch {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // corners of the search bounds, in any order
    int threshold = 0;                  // 1..254 whitens screen and picture first; other values do not
    int tolerance = 0;                  // allowed difference of the green component per pixel
    int maxMismatch = 0;                // pixels beyond the tolerance that a match may hold
    ScanKernel kernel = ScanKernel::Fastest;
    ScanStopTest stopped; // asked now and then during the scan; true gives the search up, with nothing found
};

// The top-left corner of the match. Candidates run from left while X < right - width of the picture (and
// likewise for Y), so the last column and row of positions are never tried; right (bottom) is the screen's
// width (height) when it is 0 or equals left (top). Pixels outside the screen image read as 0. A null
// picture is never found.
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, const PictureSearch& search);
