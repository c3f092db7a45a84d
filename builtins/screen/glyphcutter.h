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

// The same glyphs handed to take a text line at a time, in reading order. A screen cut into single columns is
// hundreds of thousands of glyphs: this way only one line's are held, and a stop does not wait for all of
// them to be freed.
void CutGlyphLines(const QImage& image, int minSpan, int maxWidth, int threshold, const std::function<bool()>& stopped,
                   const std::function<void(std::vector<QImage>&& lineGlyphs)>& take);
