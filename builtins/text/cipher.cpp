#include "cipher.h"

// clang-format off
constexpr ValueFunctionForm kEncodeFunction = ValueFunctionForm("encode", R"(^encode\((.*)\)$)", "encode(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 12, "encode");
constexpr ValueFunctionForm kDecodeFunction = ValueFunctionForm("decode", R"(^decode\((.*)\)$)", "decode(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 14, "decode");
constexpr ValueFunctionForm kFromUtf8Function = ValueFunctionForm("fromutf8", R"(^fromutf8\((.+)\)$)", "fromutf8(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 17, "fromutf8");
// clang-format on
