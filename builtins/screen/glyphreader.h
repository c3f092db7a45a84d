// recognisechar's reading: an image whitened, its borders cut, made into text lines, and each line read
// from the left by the first library glyph that fits at each place.
#pragma once

#include "builtins/screen/glyphlibrary.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

// One output line per text line, joined by "\r\n" (none at the end). A glyph fits where its height equals
// that of the line's columns under it cut to their ink rows (the full line height for "BlankSpace") and at
// most maxMismatch pixels differ in being background (green 255) or not. stopped, when given, is asked at
// every place of a line: once it answers true, reading ends with the text read so far.
QString ReadGlyphText(QImage image, const std::vector<Glyph>& library, int threshold, int maxMismatch,
                      const std::function<bool()>& stopped = {});
