#include "capture.h"

constexpr StatementForm kCaptureStatement = StatementForm("captrue")
                                                .startsWith("captrue(")
                                                .pattern(R"(^captrue\((.+)\)$)")
                                                .colour(HighlightRun::Command, 2, "captrue");
