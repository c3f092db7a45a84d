#include "dates.h"

constexpr ValueFunctionForm kDateFunction = ValueFunctionForm("date", R"(^date\((.*)\)$)", "date(")
                                                .inFamilies(IntCallFamily | StringCallFamily)
                                                .servesIn(InText | InInteger | InDouble)
                                                .colour(HighlightRun::TextFunction, 18, "date");
