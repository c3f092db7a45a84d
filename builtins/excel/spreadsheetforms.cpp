/*
 * Builds the table of spreadsheet calls a program can write, tying text patterns to the functions
 * that compute their values. Text is the base result: the integer and double entries convert the
 * output of the same text function, and Served stands in front of it in all three. A call used as
 * a statement goes through HandleSpreadsheetStatement, which looks its form up and runs the text
 * function. The extern declarations in the header must be seen here first, since a constexpr
 * object at namespace scope otherwise has internal linkage and other files could not link to it.
 */
#include "spreadsheetforms.h"

#include "builtins/excel/automationobject.h"
#include "builtins/excel/excelforms.h"
#include "builtins/excel/sheetforms.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"

namespace {
// The three kinds of value that derive from a text result. InVariant is left out, because the
// object forms serve it alone and are given no text function.
constexpr unsigned kAllChains = InText | InInteger | InDouble;

// A program built without a spreadsheet server says so for every form, instead of failing in Excel's terms.
template <StringFunction F> QString Served(RunContext& context, const QString& term, const QString& arguments) {
    // The test comes before F runs, so without a server the call has no effect beyond the one
    // reported error and an empty result.
    if (!AutomationServerBuilt()) {
        context.ReportLineError(NotBuiltMessage(term));
        return QString();
    }
    // F is a template argument, not a run-time parameter, so each instance of Served is a plain
    // function that can itself be a template argument of IntFromText or DoubleFromText and a
    // constant in the table.
    return F(context, term, arguments);
}

// The result of a spreadsheet call used as a statement is dropped.
void HandleSpreadsheetStatement(RunContext& context, const StatementMatch& statement) {
    QString arguments;
    // The lookup asks for InText because the forms marked SpreadsheetFamily in this table all have
    // a text function, which a statement can run for its effect. If no form matches, the result is
    // null and the statement does nothing.
    if (const ValueFunctionForm* function = context.language.matchFunction(statement.text, InText, &arguments))
        function->text(context, statement.text, arguments);
}
} // namespace

// clang-format off
constexpr ValueFunctionForm kExcelCallFunction = ValueFunctionForm("excelcall", R"(^excelcall\((.*)\)$)", "excelcall(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<ExcelCallValue>).asInteger(IntFromText<Served<ExcelCallValue>>).asDouble(DoubleFromText<Served<ExcelCallValue>>)
    .colour(HighlightRun::Command, 27, "excelcall");
constexpr ValueFunctionForm kExcelSetFunction = ValueFunctionForm("excelset", R"(^excelset\((.*)\)$)", "excelset(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<ExcelSetValue>).asInteger(IntFromText<Served<ExcelSetValue>>).asDouble(DoubleFromText<Served<ExcelSetValue>>)
    .colour(HighlightRun::Command, 28, "excelset");
constexpr ValueFunctionForm kExcelQuitFunction = ValueFunctionForm("excelquit", R"(^excelquit\((.*)\)$)", "excelquit(")
    .inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<ExcelQuitValue>).asInteger(IntFromText<Served<ExcelQuitValue>>).asDouble(DoubleFromText<Served<ExcelQuitValue>>)
    .colour(HighlightRun::Command, 29, "excelquit", true);
// Group 1 is the slot digit, so argumentsIn(2) points at the arguments: wb2(x) gives 2 and x. The
// function receives just the term and the arguments, so the slot has to be read from the term. The
// literal prefix stops at wb because a varying digit follows.
constexpr ValueFunctionForm kWbFunction = ValueFunctionForm("wbN", R"(^wb([1-3])\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<WorkbookValue>).asInteger(IntFromText<Served<WorkbookValue>>).asDouble(DoubleFromText<Served<WorkbookValue>>)
    .colour(HighlightRun::Command, 30, "wb[1-3]");
constexpr ValueFunctionForm kWbShtsFunction = ValueFunctionForm("wbNshts", R"(^wb([1-3])shts\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<SheetsValue>).asInteger(IntFromText<Served<SheetsValue>>).asDouble(DoubleFromText<Served<SheetsValue>>)
    .colour(HighlightRun::Command, 31, "wb[1-3]shts");
// The bracket must follow sht directly, so wb1shts(...), wb1shtget(...) and wb1shtvar(...) do not
// match here, and the order of the entries does not decide which form takes a call.
constexpr ValueFunctionForm kWbShtFunction = ValueFunctionForm("wbNsht", R"(^wb([1-3])sht\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<SheetValue>).asInteger(IntFromText<Served<SheetValue>>).asDouble(DoubleFromText<Served<SheetValue>>)
    .colour(HighlightRun::Command, 32, "wb[1-3]sht");
constexpr ValueFunctionForm kWbShtGetFunction = ValueFunctionForm("wbNshtget", R"(^wb([1-3])shtget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<SheetGetValue>).asInteger(IntFromText<Served<SheetGetValue>>).asDouble(DoubleFromText<Served<SheetGetValue>>)
    .colour(HighlightRun::Command, 34, "wb[1-3]shtget");
constexpr ValueFunctionForm kWbShtSetFunction = ValueFunctionForm("wbNshtset", R"(^wb([1-3])shtset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<SheetSetValue>).asInteger(IntFromText<Served<SheetSetValue>>).asDouble(DoubleFromText<Served<SheetSetValue>>)
    .colour(HighlightRun::Command, 35, "wb[1-3]shtset");
// The result is a QVariant, while Served wraps functions returning QString, so SheetObject is
// entered directly and the server test is not made at this level. Serving InVariant alone also
// keeps the form out of the InText lookup used for statements.
constexpr ValueFunctionForm kWbShtVarFunction = ValueFunctionForm("wbNshtvar", R"(^wb([1-3])shtvar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).asVariant(SheetObject).colour(HighlightRun::Command, 33, "wb[1-3]shtvar");
constexpr ValueFunctionForm kWbRangeFunction = ValueFunctionForm("wbNrange", R"(^wb([1-3])range\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<RangeValue>).asInteger(IntFromText<Served<RangeValue>>).asDouble(DoubleFromText<Served<RangeValue>>)
    .colour(HighlightRun::Command, 36, "wb[1-3]range");
constexpr ValueFunctionForm kWbRangeSetFunction = ValueFunctionForm("wbNrangeset", R"(^wb([1-3])rangeset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<RangeSetValue>).asInteger(IntFromText<Served<RangeSetValue>>).asDouble(DoubleFromText<Served<RangeSetValue>>)
    .colour(HighlightRun::Command, 37, "wb[1-3]rangeset");
constexpr ValueFunctionForm kWbRangeGetFunction = ValueFunctionForm("wbNrangeget", R"(^wb([1-3])rangeget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<RangeGetValue>).asInteger(IntFromText<Served<RangeGetValue>>).asDouble(DoubleFromText<Served<RangeGetValue>>)
    .colour(HighlightRun::Command, 38, "wb[1-3]rangeget");
constexpr ValueFunctionForm kWbCellFunction = ValueFunctionForm("wbNcell", R"(^wb([1-3])cell\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<CellValue>).asInteger(IntFromText<Served<CellValue>>).asDouble(DoubleFromText<Served<CellValue>>)
    .colour(HighlightRun::Command, 39, "wb[1-3]cell");
// The same text function has to appear in all three entries, or the call would act differently
// depending on the type of the expression around it.
constexpr ValueFunctionForm kWbCellSetFunction = ValueFunctionForm("wbNcellset", R"(^wb([1-3])cellset\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<CellSetValue>).asInteger(IntFromText<Served<CellSetValue>>).asDouble(DoubleFromText<Served<CellSetValue>>)
    .colour(HighlightRun::Command, 40, "wb[1-3]cellset");
constexpr ValueFunctionForm kWbCellGetFunction = ValueFunctionForm("wbNcellget", R"(^wb([1-3])cellget\((.*)\)$)", "wb")
    .argumentsIn(2).inFamilies(SpreadsheetFamily).servesIn(kAllChains)
    .asText(Served<CellGetValue>).asInteger(IntFromText<Served<CellGetValue>>).asDouble(DoubleFromText<Served<CellGetValue>>)
    .colour(HighlightRun::Command, 41, "wb[1-3]cellget");
constexpr ValueFunctionForm kWbRangeVarFunction = ValueFunctionForm("wbNrangevar", R"(^wb([1-3])rangevar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).asVariant(RangeObject).colour(HighlightRun::Command, 42, "wb[1-3]rangevar");
constexpr ValueFunctionForm kWbCellVarFunction = ValueFunctionForm("wbNcellvar", R"(^wb([1-3])cellvar\((.*)\)$)", "wb")
    .argumentsIn(2).servesIn(InVariant).asVariant(CellObject).colour(HighlightRun::Command, 43, "wb[1-3]cellvar");
// No form acts on this pattern; it is part of the table all the same.
constexpr ValueFunctionForm kWbPageFunction = ValueFunctionForm("wbNpage", R"(^wb([1-3])page\((.*)\)$)", "wb")
    .argumentsIn(2);

// Covers whichever forms carry the SpreadsheetFamily mark. A new form needs that mark and InText
// as well, since the handler looks it up there.
constexpr StatementForm kSpreadsheetStatement = StatementForm("spreadsheet call").callOf(SpreadsheetFamily)
    .handledBy(HandleSpreadsheetStatement);
// clang-format on
