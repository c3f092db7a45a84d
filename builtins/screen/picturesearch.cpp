#include "picturesearch.h"

// clang-format off
constexpr ValueFunctionForm kRecogniseFunction = ValueFunctionForm("recognise", R"(^recognise\((.+)\)$)", "recognise(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).colour(HighlightRun::NumberFunction, 4, "recognise");
constexpr ValueFunctionForm kRecogniseChangeFunction = ValueFunctionForm("recognisechange", R"(^recognisechange\((.*)\)$)", "recognisechange(")
    .inFamilies(IntCallFamily).servesIn(InInteger).colour(HighlightRun::NumberFunction, 5, "recognisechange");

constexpr StatementForm kRecogniseStatement = StatementForm("recognise").startsWith("recognise(")
    .pattern(R"(^recognise\((.+)\)$)");
// clang-format on
