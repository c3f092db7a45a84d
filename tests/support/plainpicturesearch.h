// Picture search as its rule is written, pixel by pixel and without any shortcut: what the fast engine is
// compared with.
#pragma once

#include "builtins/screen/picturesearchengine.h"

#include <QImage>
#include <QPoint>
#include <optional>

// Whiten both, then X from left while X < right - width, Y likewise, every template pixel in column order
// until the budget is exceeded. Pixels outside the screen read as 0.
std::optional<QPoint> PlainPictureSearch(QImage screen, QImage picture, const PictureSearch& search);
