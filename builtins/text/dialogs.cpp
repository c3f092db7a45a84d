#include "dialogs.h"

// clang-format off
constexpr ValueFunctionForm kMessageFunction = ValueFunctionForm("message", R"(^message\((.*)\)$)", "message(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).colour(HighlightRun::NumberFunction, 6, "message");
constexpr ValueFunctionForm kInputFunction = ValueFunctionForm("input", R"(^input\((.*)\)$)", "input(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 13, "input");
// clang-format on
