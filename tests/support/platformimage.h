// Pictures for the recording platform's scripted screen.
#pragma once

#include "platform/platform.h"

#include <QImage>

// The picture as the platform layer hands out screens: 32-bit 0xAARRGGBB, row by row.
platform::Image PlatformImage(const QImage& source);
