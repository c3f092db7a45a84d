#include "sheetforms.h"

#include "builtins/excel/automationvalues.h"
#include "builtins/excel/excelstate.h"
#include "builtins/excel/spreadsheetforms.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/localcodec.h"

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

QString evaluated(RunContext& context, const QString& argument) {
    return EvalStringExpression(context, argument.trimmed());
}

void reportArguments(RunContext& context, const QString& term) {
    context.ReportLineError(term + QStringLiteral(" 参数有误"));
}

// --- target resolution: each step yields a null object when the one before did or the server has none ---

AutomationObject sheetsOf(const ExcelState& state, const QString& term) {
    const AutomationObject& workbook = state.workbookSlots[SlotOf(term)];
    return workbook.isNull() ? AutomationObject() : workbook.querySubObject("Sheets");
}

AutomationObject sheetOf(const AutomationObject& sheets, int number) {
    return sheets.isNull() ? AutomationObject() : sheets.querySubObject("Item(int)", {QVariant(number)});
}

AutomationObject rangeOf(const AutomationObject& sheet, const QString& range) {
    if (sheet.isNull()) return AutomationObject();
    if (range.toLower() == QLatin1String("usedrange")) return sheet.querySubObject("UsedRange");
    return sheet.querySubObject("Range(conts QVariant&)", {QVariant(range)});
}

AutomationObject cellOf(const AutomationObject& sheet, int row, int column) {
    if (sheet.isNull()) return AutomationObject();
    return sheet.querySubObject("Cells(int,int)", {QVariant(row), QVariant(column)});
}

// The sheet forms take a number only (reported otherwise) ...
bool isSheetNumber(RunContext& context, const QString& term, const QString& sheetText) {
    if (MatchValuePattern(ValuePattern::IntLiteral, sheetText)) return true;
    context.ReportLineError(term + QStringLiteral(" 参数1有误"));
    return false;
}

// ... and act only on a sheet that exists: 1 to the sheet count.
AutomationObject existingSheet(const ExcelState& state, const QString& term, int number) {
    const AutomationObject sheets = sheetsOf(state, term);
    const AutomationObject sheet = sheetOf(sheets, number);
    if (sheet.isNull()) return sheet;
    const int count = sheets.property("Count").toInt();
    return number >= 1 && number <= count ? sheet : AutomationObject();
}

QString callOn(const AutomationObject& target, const QString& method, const QVariantList& arguments) {
    if (target.isNull()) return QString();
    return target.dynamicCall(ToLocal8Bit(method), arguments).toString();
}

// Rows and Columns read the count of the target's rows or columns; any other property is read as it is.
QString readOn(const AutomationObject& target, const QString& property) {
    if (target.isNull()) return QString();
    const QString word = property.toLower();
    if (word == QLatin1String("rows") || word == QLatin1String("columns")) {
        const AutomationObject lines = target.querySubObject(word == QLatin1String("rows") ? "Rows" : "Columns");
        return lines.isNull() ? QString() : QString::number(lines.property("Count").toInt());
    }
    return target.property(ToLocal8Bit(property)).toString();
}

// The set forms: a typed value on the target itself, or a colour or integer on one of its sub-objects.
QString writeOn(RunContext& context, const AutomationObject& target, const QStringList& rest) {
    if (target.isNull()) return QString();
    if (rest.size() == 2) {
        const QString property = evaluated(context, rest[0]);
        const QVariant value = TypedValue(evaluated(context, rest[1]));
        return target.setProperty(ToLocal8Bit(property), value) ? kOne : kZero;
    }
    const QString subObject = evaluated(context, rest[0]);
    const QString property = evaluated(context, rest[1]);
    const QVariant value = ColourOrInteger(property, evaluated(context, rest[2]));
    const AutomationObject part = target.querySubObject(ToLocal8Bit(subObject));
    if (part.isNull()) return QString();
    return part.setProperty(ToLocal8Bit(property), value) ? kOne : kZero;
}

QVariantList sheetMethodArguments(RunContext& context, const QStringList& raw) {
    return MethodArguments(context, raw, {&kWbShtVarFunction, &kWbRangeVarFunction, &kWbCellVarFunction});
}

QVariantList rangeMethodArguments(RunContext& context, const QStringList& raw) {
    return MethodArguments(context, raw, {&kWbRangeVarFunction, &kWbCellVarFunction});
}

} // namespace

QString SheetsValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.isEmpty()) return QString();
        const QString member = evaluated(context, args[0]);
        if (args.size() == 1) {
            const AutomationObject sheets = sheetsOf(state, term);
            return sheets.isNull() ? QString() : sheets.property(ToLocal8Bit(member)).toString();
        }
        const QVariantList list = sheetMethodArguments(context, args.mid(1));
        return callOn(sheetsOf(state, term), member, list);
    });
}

QString SheetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() < 2) {
            reportArguments(context, term);
            return QString();
        }
        const QString sheetText = evaluated(context, args[0]);
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString method = evaluated(context, args[1]);
        const QVariantList list = sheetMethodArguments(context, args.mid(2));
        return callOn(existingSheet(state, term, sheetText.toInt()), method, list);
    });
}

QString SheetGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 2) {
            reportArguments(context, term);
            return QString();
        }
        const QString sheetText = evaluated(context, args[0]);
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString property = evaluated(context, args[1]);
        const AutomationObject sheet = existingSheet(state, term, sheetText.toInt());
        return sheet.isNull() ? QString() : sheet.property(ToLocal8Bit(property)).toString();
    });
}

QString SheetSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 3) {
            reportArguments(context, term);
            return QString();
        }
        const QString sheetText = evaluated(context, args[0]);
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString property = evaluated(context, args[1]);
        const QString value = evaluated(context, args[2]);
        const AutomationObject sheet = existingSheet(state, term, sheetText.toInt());
        if (sheet.isNull()) return QString();
        return sheet.setProperty(ToLocal8Bit(property), QVariant(value)) ? kOne : kZero;
    });
}

QString RangeValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() < 3) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const QString range = evaluated(context, args[1]);
        const QString method = evaluated(context, args[2]);
        const QVariantList list = rangeMethodArguments(context, args.mid(3));
        return callOn(rangeOf(sheetOf(sheetsOf(state, term), sheet), range), method, list);
    });
}

QString RangeGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 3) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const QString range = evaluated(context, args[1]);
        const QString property = evaluated(context, args[2]);
        return readOn(rangeOf(sheetOf(sheetsOf(state, term), sheet), range), property);
    });
}

QString RangeSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 4 && args.size() != 5) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const QString range = evaluated(context, args[1]);
        return writeOn(context, rangeOf(sheetOf(sheetsOf(state, term), sheet), range), args.mid(2));
    });
}

QString CellValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() < 4) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const int row = evaluated(context, args[1]).toInt();
        const int column = evaluated(context, args[2]).toInt();
        const QString method = evaluated(context, args[3]);
        const QVariantList list = rangeMethodArguments(context, args.mid(4));
        return callOn(cellOf(sheetOf(sheetsOf(state, term), sheet), row, column), method, list);
    });
}

QString CellGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 4) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const int row = evaluated(context, args[1]).toInt();
        const int column = evaluated(context, args[2]).toInt();
        const QString property = evaluated(context, args[3]);
        return readOn(cellOf(sheetOf(sheetsOf(state, term), sheet), row, column), property);
    });
}

QString CellSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList args = SplitArguments(arguments);
        if (args.size() != 5 && args.size() != 6) {
            reportArguments(context, term);
            return QString();
        }
        const int sheet = evaluated(context, args[0]).toInt();
        const int row = evaluated(context, args[1]).toInt();
        const int column = evaluated(context, args[2]).toInt();
        return writeOn(context, cellOf(sheetOf(sheetsOf(state, term), sheet), row, column), args.mid(3));
    });
}

// --- object forms: never reported, an empty value when anything is missing ------------------------------

namespace {

QStringList objectArguments(const QString& arguments, int count, bool& ok) {
    const QStringList args = SplitArguments(arguments);
    ok = args.size() == count;
    return args;
}

} // namespace

QVariant SheetObject(RunContext& context, const QString& term, const QString& arguments) {
    bool ok = false;
    const QStringList args = objectArguments(arguments, 1, ok);
    if (!ok) return QVariant();
    const int sheet = evaluated(context, args[0]).toInt();
    return sheetOf(sheetsOf(context.extension<ExcelState>(), term), sheet).asVariant();
}

QVariant RangeObject(RunContext& context, const QString& term, const QString& arguments) {
    bool ok = false;
    const QStringList args = objectArguments(arguments, 2, ok);
    if (!ok) return QVariant();
    const int sheet = evaluated(context, args[0]).toInt();
    const QString range = evaluated(context, args[1]);
    return rangeOf(sheetOf(sheetsOf(context.extension<ExcelState>(), term), sheet), range).asVariant();
}

QVariant CellObject(RunContext& context, const QString& term, const QString& arguments) {
    bool ok = false;
    const QStringList args = objectArguments(arguments, 3, ok);
    if (!ok) return QVariant();
    const int sheet = evaluated(context, args[0]).toInt();
    const int row = evaluated(context, args[1]).toInt();
    const int column = evaluated(context, args[2]).toInt();
    return cellOf(sheetOf(sheetsOf(context.extension<ExcelState>(), term), sheet), row, column).asVariant();
}
