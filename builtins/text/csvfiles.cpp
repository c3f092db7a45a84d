#include "csvfiles.h"

// clang-format off
constexpr ValueFunctionForm kCsvAddFunction = ValueFunctionForm("csvadd", R"(^csvadd\((.+)\)$)", "csvadd(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .colour(HighlightRun::NumberFunction, 8, "csvadd");
constexpr ValueFunctionForm kCsvSearchFunction = ValueFunctionForm("csvsearch", R"(^csvsearch\((.+)\)$)", "csvsearch(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .colour(HighlightRun::NumberFunction, 7, "csvsearch");
constexpr ValueFunctionForm kCsvDeleteFunction = ValueFunctionForm("csvdelete", R"(^csvdelete\((.+)\)$)", "csvdelete(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .colour(HighlightRun::NumberFunction, 9, "csvdelete");
constexpr ValueFunctionForm kCsvResultFunction = ValueFunctionForm("csvresult", R"(^csvresult\((.+)\)$)", "csvresult(")
    .inFamilies(CsvFamily | IntCallFamily | StringCallFamily).servesIn(InText | InInteger | InDouble)
    .colour(HighlightRun::TextFunction, 8, "csvresult");

constexpr StatementForm kCsvStatement = StatementForm("data-file call").startsWith("csv").callOf(CsvFamily);
// clang-format on
