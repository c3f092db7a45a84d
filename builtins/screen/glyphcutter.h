// getbmpchar's cutting: an image made into text lines and each line into glyph pictures, closed at a blank
// column once a glyph spans minSpan columns, cut at maxWidth columns, or ended by the line's end.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

// The glyphs in reading order (line by line, left to right). The image's borders are cut and then it is
// whitened with threshold; maxWidth 0 means the height of that prepared image. stopped, when given, is asked
// before each text line: once it answers true, the glyphs cut so far are returned.
std::vector<QImage> CutGlyphs(const QImage& image, int minSpan, int maxWidth, int threshold,
                              const std::function<bool()>& stopped = {});
