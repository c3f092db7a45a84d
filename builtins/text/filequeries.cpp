#include "filequeries.h"

// clang-format off
constexpr ValueFunctionForm kIsFileFunction = ValueFunctionForm("isfile", R"(^isfile\((.*)\)$)", "isfile(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).colour(HighlightRun::NumberFunction, 1, "isfile");
constexpr ValueFunctionForm kIsFolderFunction = ValueFunctionForm("isfolder", R"(^isfolder\((.*)\)$)", "isfolder(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).colour(HighlightRun::NumberFunction, 2, "isfolder");
constexpr ValueFunctionForm kFileReadFunction = ValueFunctionForm("fileread", R"(^fileread\((.+)\)$)", "fileread(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 9, "fileread");
// The editor also colours "filelistat", a name no function has, beside fileread.
constexpr ValueFunctionForm kFileListFunction = ValueFunctionForm("filelist", R"(^filelist\((.+)\)$)", "filelist(")
    .servesIn(InList).colour(HighlightRun::NumberFunction, 3, "filelist")
    .colour(HighlightRun::TextFunction, 10, "filelistat");
// clang-format on
