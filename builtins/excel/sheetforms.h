// The sheet, range and cell forms of a workbook slot: method calls, property reads and writes, and the
// object forms whose values variant variables keep.
#pragma once

#include <QString>
#include <QVariant>

class RunContext;

QString SheetsValue(RunContext& context, const QString& term, const QString& arguments);
QString SheetValue(RunContext& context, const QString& term, const QString& arguments);
QString SheetGetValue(RunContext& context, const QString& term, const QString& arguments);
QString SheetSetValue(RunContext& context, const QString& term, const QString& arguments);
QString RangeValue(RunContext& context, const QString& term, const QString& arguments);
QString RangeGetValue(RunContext& context, const QString& term, const QString& arguments);
QString RangeSetValue(RunContext& context, const QString& term, const QString& arguments);
QString CellValue(RunContext& context, const QString& term, const QString& arguments);
QString CellGetValue(RunContext& context, const QString& term, const QString& arguments);
QString CellSetValue(RunContext& context, const QString& term, const QString& arguments);

QVariant SheetObject(RunContext& context, const QString& term, const QString& arguments);
QVariant RangeObject(RunContext& context, const QString& term, const QString& arguments);
QVariant CellObject(RunContext& context, const QString& term, const QString& arguments);
