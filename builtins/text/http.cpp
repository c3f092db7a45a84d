#include "http.h"

// clang-format off
constexpr ValueFunctionForm kGetFunction = ValueFunctionForm("get", R"(^get\((.+)\)$)", "get(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 16, "get");
constexpr ValueFunctionForm kPostFunction = ValueFunctionForm("post", R"(^post\((.+)\)$)", "post(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 15, "post");
// clang-format on
