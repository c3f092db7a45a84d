// What "rendavoxil --platform" prints: the desktop this session has, whether it answers, and for each
// service the implementation that serves it or why none can.
#pragma once

#include <QString>

namespace platform {
class Platform;
}

QString PlatformReport(platform::Platform& desktop);
