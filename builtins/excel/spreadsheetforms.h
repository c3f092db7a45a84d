// The spreadsheet forms: the application calls (excelcall, excelset, excelquit), the workbook calls of
// the three workbook slots, the object forms kept in variant variables, and the calls used as statements.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kExcelCallFunction, kExcelSetFunction, kExcelQuitFunction, kWbFunction, kWbShtsFunction,
    kWbShtFunction, kWbShtGetFunction, kWbShtSetFunction, kWbShtVarFunction, kWbRangeFunction, kWbRangeSetFunction,
    kWbRangeGetFunction, kWbCellFunction, kWbCellSetFunction, kWbCellGetFunction, kWbRangeVarFunction,
    kWbCellVarFunction, kWbPageFunction;
// A spreadsheet call used as a statement: its result is dropped.
extern const StatementForm kSpreadsheetStatement;
