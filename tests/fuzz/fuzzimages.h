// Images made from fuzz input: small, with colours that repeat and that straddle the whitening thresholds.
#pragma once

#include "fuzzrun.h"

#include <QImage>

namespace fuzz {

// width x height pixels, each chosen by one input byte; 32-bit RGB or ARGB as the input says.
QImage ImageFrom(Reader& input, int width, int height);

// Whether two images have the same size and pixels, whatever their formats.
bool SamePixels(const QImage& a, const QImage& b);

} // namespace fuzz
