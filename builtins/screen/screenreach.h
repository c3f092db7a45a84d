// What the screen statements and functions do when a grab finds no desktop: a line error naming them,
// instead of a search or a capture of nothing.
#pragma once

#include "platform/platform.h"

#include <QString>

class RunContext;

// True when the grab reached the desktop; otherwise reports text + " 无法截取屏幕：连不上图形桌面" and
// returns false.
bool ScreenGrabbed(RunContext& context, platform::Status status, const QString& text);
