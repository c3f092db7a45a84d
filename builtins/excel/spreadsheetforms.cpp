#include "spreadsheetforms.h"

namespace {
constexpr unsigned kAllChains = InText | InInteger | InDouble;
} // namespace

// clang-format off
constexpr ValueFunctionForm kExcelCallFunction = ValueFunctionForm("excelcall", R"(^excelcall\((.*)\)$)", "excelcall(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 27, "excelcall");
constexpr ValueFunctionForm kExcelSetFunction = ValueFunctionForm("excelset", R"(^excelset\((.*)\)$)", "excelset(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 28, "excelset");
constexpr ValueFunctionForm kExcelQuitFunction = ValueFunctionForm("excelquit", R"(^excelquit\((.*)\)$)", "excelquit(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 29, "excelquit", true);
constexpr ValueFunctionForm kWbFunction = ValueFunctionForm("wbN", R"(^wb([1-3])\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 30, "wb[1-3]");
constexpr ValueFunctionForm kWbShtsFunction = ValueFunctionForm("wbNshts", R"(^wb([1-3])shts\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 31, "wb[1-3]shts");
constexpr ValueFunctionForm kWbShtFunction = ValueFunctionForm("wbNsht", R"(^wb([1-3])sht\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 32, "wb[1-3]sht");
constexpr ValueFunctionForm kWbShtGetFunction = ValueFunctionForm("wbNshtget", R"(^wb([1-3])shtget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 34, "wb[1-3]shtget");
constexpr ValueFunctionForm kWbShtSetFunction = ValueFunctionForm("wbNshtset", R"(^wb([1-3])shtset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 35, "wb[1-3]shtset");
constexpr ValueFunctionForm kWbShtVarFunction = ValueFunctionForm("wbNshtvar", R"(^wb([1-3])shtvar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).colour(HighlightRun::Command, 33, "wb[1-3]shtvar");
constexpr ValueFunctionForm kWbRangeFunction = ValueFunctionForm("wbNrange", R"(^wb([1-3])range\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 36, "wb[1-3]range");
constexpr ValueFunctionForm kWbRangeSetFunction = ValueFunctionForm("wbNrangeset", R"(^wb([1-3])rangeset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 37, "wb[1-3]rangeset");
constexpr ValueFunctionForm kWbRangeGetFunction = ValueFunctionForm("wbNrangeget", R"(^wb([1-3])rangeget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 38, "wb[1-3]rangeget");
constexpr ValueFunctionForm kWbCellFunction = ValueFunctionForm("wbNcell", R"(^wb([1-3])cell\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 39, "wb[1-3]cell");
constexpr ValueFunctionForm kWbCellSetFunction = ValueFunctionForm("wbNcellset", R"(^wb([1-3])cellset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 40, "wb[1-3]cellset");
constexpr ValueFunctionForm kWbCellGetFunction = ValueFunctionForm("wbNcellget", R"(^wb([1-3])cellget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains).colour(HighlightRun::Command, 41, "wb[1-3]cellget");
constexpr ValueFunctionForm kWbRangeVarFunction = ValueFunctionForm("wbNrangevar", R"(^wb([1-3])rangevar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).colour(HighlightRun::Command, 42, "wb[1-3]rangevar");
constexpr ValueFunctionForm kWbCellVarFunction = ValueFunctionForm("wbNcellvar", R"(^wb([1-3])cellvar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).colour(HighlightRun::Command, 43, "wb[1-3]cellvar");
// No form acts on this pattern; it is part of the table all the same.
constexpr ValueFunctionForm kWbPageFunction = ValueFunctionForm("wbNpage", R"(^wb([1-3])page\((.*)\)$)", "wb")
    .argumentsIn(2);

constexpr StatementForm kSpreadsheetStatement = StatementForm("spreadsheet call").callOf(SpreadsheetFamily);
// clang-format on
