// The application and workbook forms: excelcall, excelset, excelquit and wbN with its commands on the
// three workbook slots. Each returns the form's text value.
#pragma once

#include <QString>

class RunContext;

QString ExcelCallValue(RunContext& context, const QString& term, const QString& arguments);
QString ExcelSetValue(RunContext& context, const QString& term, const QString& arguments);
QString ExcelQuitValue(RunContext& context, const QString& term, const QString& arguments);
QString WorkbookValue(RunContext& context, const QString& term, const QString& arguments);
