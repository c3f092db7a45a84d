#include "recognition.h"

// clang-format off
constexpr ValueFunctionForm kRecogniseCharFunction = ValueFunctionForm("recognisechar", R"(^recognisechar\((.+)\)$)", "recognisechar(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 11, "recognisechar");

constexpr StatementForm kGetBmpCharStatement = StatementForm("getbmpchar").startsWith("getbmpchar(")
    .pattern(R"(^getbmpchar\((.+)\)$)").colour(HighlightRun::Command, 3, "getbmpchar");
// clang-format on
