/*
 * Carries out method calls, property reads and property writes on the sheets, ranges and cells of
 * a workbook, and hands out single sheets, ranges and cells as variants. The text forms run inside
 * WithApplication: they split and evaluate their arguments, then walk from the workbook slot of
 * the term to its Sheets, one sheet and the range or cell. Range and cell forms share methodForm,
 * getForm and setForm, told apart by a TargetForm. A null object at any step ends the walk and
 * gives an empty result.
 */
#include "sheetforms.h"

#include "builtins/excel/automationvalues.h"
#include "builtins/excel/excelstate.h"
#include "builtins/excel/spreadsheetforms.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/localcodec.h"

#include <optional>

namespace {

// The set forms answer 1 or 0 by the success flag of setProperty; an empty answer means that the
// write was not tried.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");
// As the upper bound given to countedArguments, it switches the upper check off; a real count is
// never negative, so the value cannot clash with one.
constexpr int kNoLimit = -1;

// Blanks around an argument are removed before evaluation, so blanks that the evaluation itself
// yields are kept.
QString evaluated(RunContext& context, const QString& argument) {
    return EvalStringExpression(context, argument.trimmed());
}

// The form's arguments when their count is one it accepts (least to most); otherwise " 参数有误".
std::optional<QStringList> countedArguments(RunContext& context, const QString& term, const QString& arguments,
                                            int least, int most) {
    // The arguments are counted while still unevaluated, so a call with a wrong count stops before
    // any of them is evaluated.
    QStringList args = SplitArguments(context, arguments);
    if (args.size() >= least && (most == kNoLimit || args.size() <= most)) return args;
    context.ReportLineError(term + QStringLiteral(" 参数有误"));
    return std::nullopt;
}

// --- target resolution: each step yields a null object when the one before did or the server has none ---

AutomationObject sheetsOf(const ExcelState& state, const QString& term) {
    // The slot is looked up anew on each call, so a form works on the workbook the slot holds at
    // that moment.
    const AutomationObject& workbook = state.workbookSlots[SlotOf(term)];
    return workbook.isNull() ? AutomationObject() : workbook.querySubObject("Sheets");
}

// The number goes to the server unchecked; the bounds are tested in existingSheet, which the
// range, cell and object forms do not use.
AutomationObject sheetOf(const AutomationObject& sheets, int number) {
    return sheets.isNull() ? AutomationObject() : sheets.querySubObject("Item(int)", {QVariant(number)});
}

// A range (the used range or an address) or a cell of the workbook in the form's slot, from the form's
// leading arguments, evaluated in order; resolved only when the form has evaluated everything else.
struct Target {
    int sheet = 0;
    QString range; // a range form's address
    int row = 0;   // a cell form's row and column
    int column = 0;
    bool cell = false;

    // The cell flag decides first, so row and column count only when it is set and range only when
    // it is not. The word usedrange is matched in any letter case; other text is passed on as an
    // address.
    AutomationObject resolve(const ExcelState& state, const QString& term) const {
        const AutomationObject sheetObject = sheetOf(sheetsOf(state, term), sheet);
        if (sheetObject.isNull()) return AutomationObject();
        if (cell) return sheetObject.querySubObject("Cells(int,int)", {QVariant(row), QVariant(column)});
        if (range.toLower() == QLatin1String("usedrange")) return sheetObject.querySubObject("UsedRange");
        return sheetObject.querySubObject("Range(conts QVariant&)", {QVariant(range)});
    }
};

// The two fields must agree: read indexes args[0] to args[leading - 1] without a check, so callers
// test the count first, and the form's remaining arguments start at index leading.
struct TargetForm {
    int leading; // how many arguments name the target
    Target (*read)(RunContext& context, const QStringList& args);
};

// Sheet text that is not a number becomes 0 through toInt and is not reported, unlike in the sheet
// forms.
Target rangeTarget(RunContext& context, const QStringList& args) {
    Target target;
    target.sheet = evaluated(context, args[0]).toInt();
    target.range = evaluated(context, args[1]);
    return target;
}

// Row and column follow the same rule as the sheet: text that toInt cannot read becomes 0.
Target cellTarget(RunContext& context, const QStringList& args) {
    Target target;
    target.cell = true;
    target.sheet = evaluated(context, args[0]).toInt();
    target.row = evaluated(context, args[1]).toInt();
    target.column = evaluated(context, args[2]).toInt();
    return target;
}

// With two leading arguments, the method or property name of a range form is args[2]; for a cell
// form below it is args[3].
constexpr TargetForm kRangeForm{2, rangeTarget};
constexpr TargetForm kCellForm{3, cellTarget};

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
    // A null sheet also covers null sheets, so Count below is read from an object that is there.
    if (sheet.isNull()) return sheet;
    const int count = sheets.property("Count").toInt();
    // With three sheets, 3 gives the sheet, while 0 and 4 give a null object even if the server
    // answered for them.
    return number >= 1 && number <= count ? sheet : AutomationObject();
}

// The null check lets callers pass a freshly resolved target without testing it. The call's result
// is flattened to text.
QString callOn(const AutomationObject& target, const QString& method, const QVariantList& arguments) {
    if (target.isNull()) return QString();
    return target.dynamicCall(ToLocal8Bit(method), arguments).toString();
}

// Calls on sheets also accept a sheet object form as an argument, which the list in methodForm
// leaves out.
QVariantList sheetMethodArguments(RunContext& context, const QStringList& raw) {
    return MethodArguments(context, raw, {&kWbShtVarFunction, &kWbRangeVarFunction, &kWbCellVarFunction});
}

// (target..., method, arg, ...): the method's arguments are made before the target is resolved.
QString methodForm(RunContext& context, const QString& term, const QString& arguments, TargetForm form) {
    return WithApplication(context, term, [&](ExcelState& state) {
        // The extra one is the method name: at least 3 arguments for a range, 4 for a cell, with
        // no upper bound. For (1, A1, Name, x) the target takes the first two, Name is at index 2
        // and x is the method's argument.
        const auto args = countedArguments(context, term, arguments, form.leading + 1, kNoLimit);
        if (!args) return QString();
        const Target target = form.read(context, *args);
        const QString method = evaluated(context, args->at(form.leading));
        const QVariantList list =
            MethodArguments(context, args->mid(form.leading + 1), {&kWbRangeVarFunction, &kWbCellVarFunction});
        return callOn(target.resolve(state, term), method, list);
    });
}

// (target..., property): Rows and Columns read the count of the target's rows or columns; any other
// property is read as it is.
QString getForm(RunContext& context, const QString& term, const QString& arguments, TargetForm form) {
    return WithApplication(context, term, [&](ExcelState& state) {
        // Equal bounds demand an exact count: 3 for a range, 4 for a cell.
        const auto args = countedArguments(context, term, arguments, form.leading + 1, form.leading + 1);
        if (!args) return QString();
        const Target target = form.read(context, *args);
        const QString property = evaluated(context, args->at(form.leading));
        const AutomationObject object = target.resolve(state, term);
        if (object.isNull()) return QString();
        // Lower case serves the comparison alone; any other property goes to the server as the
        // script spelled it.
        const QString word = property.toLower();
        if (word == QLatin1String("rows") || word == QLatin1String("columns")) {
            // Rows and Columns are objects in the server, not plain values, so their Count has to
            // be read in a second step.
            const AutomationObject lines = object.querySubObject(word == QLatin1String("rows") ? "Rows" : "Columns");
            return lines.isNull() ? QString() : QString::number(lines.property("Count").toInt());
        }
        return object.property(ToLocal8Bit(property)).toString();
    });
}

// (target..., property, value): a typed value on the target itself; (target..., sub-object, property,
// value): a colour or integer on one of its sub-objects.
QString setForm(RunContext& context, const QString& term, const QString& arguments, TargetForm form) {
    return WithApplication(context, term, [&](ExcelState& state) {
        // A range takes 4 or 5 arguments and a cell 5 or 6; the longer count means that a
        // sub-object is named.
        const auto args = countedArguments(context, term, arguments, form.leading + 2, form.leading + 3);
        if (!args) return QString();
        const Target target = form.read(context, *args);
        // Holds what follows the target, evaluated before the target is resolved: two entries for
        // a property and its value, three with a sub-object in front. The size picks the branch
        // below.
        QStringList rest;
        for (const QString& argument : args->mid(form.leading))
            rest.append(evaluated(context, argument));
        const AutomationObject object = target.resolve(state, term);
        if (object.isNull()) return QString();
        if (rest.size() == 2) return object.setProperty(ToLocal8Bit(rest[0]), TypedValue(rest[1])) ? kOne : kZero;
        // For (1, A1, Font, Color, value), rest[0] is Font, and Color is then set on that object
        // instead of on the range.
        const AutomationObject part = object.querySubObject(ToLocal8Bit(rest[0]));
        if (part.isNull()) return QString();
        // The conversion is given the property name along with the text, unlike TypedValue above,
        // which sees the text alone.
        return part.setProperty(ToLocal8Bit(rest[1]), ColourOrInteger(rest[1], rest[2])) ? kOne : kZero;
    });
}

} // namespace

// A single argument is read as a property of the sheet collection; with more, the first is a
// method and the others its arguments. An empty list gives an empty result without a report, as
// countedArguments is not used here.
QString SheetsValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const QStringList& args = SplitArguments(context, arguments);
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
        const auto args = countedArguments(context, term, arguments, 2, kNoLimit);
        if (!args) return QString();
        // The sheet text is checked before the remaining arguments are evaluated, so a bad one
        // stops the form early. A literal too large for int becomes 0 in toInt, which
        // existingSheet turns down.
        const QString sheetText = evaluated(context, args->at(0));
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString method = evaluated(context, args->at(1));
        const QVariantList list = sheetMethodArguments(context, args->mid(2));
        return callOn(existingSheet(state, term, sheetText.toInt()), method, list);
    });
}

// Rows and Columns get no special treatment here, unlike in getForm: the property is read directly
// and turned into text.
QString SheetGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const auto args = countedArguments(context, term, arguments, 2, 2);
        if (!args) return QString();
        const QString sheetText = evaluated(context, args->at(0));
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString property = evaluated(context, args->at(1));
        const AutomationObject sheet = existingSheet(state, term, sheetText.toInt());
        return sheet.isNull() ? QString() : sheet.property(ToLocal8Bit(property)).toString();
    });
}

QString SheetSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return WithApplication(context, term, [&](ExcelState& state) {
        const auto args = countedArguments(context, term, arguments, 3, 3);
        if (!args) return QString();
        const QString sheetText = evaluated(context, args->at(0));
        if (!isSheetNumber(context, term, sheetText)) return QString();
        const QString property = evaluated(context, args->at(1));
        const QString value = evaluated(context, args->at(2));
        const AutomationObject sheet = existingSheet(state, term, sheetText.toInt());
        if (sheet.isNull()) return QString();
        // The value is written as a text variant, without the TypedValue conversion that setForm
        // applies.
        return sheet.setProperty(ToLocal8Bit(property), QVariant(value)) ? kOne : kZero;
    });
}

QString RangeValue(RunContext& context, const QString& term, const QString& arguments) {
    return methodForm(context, term, arguments, kRangeForm);
}

QString RangeGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return getForm(context, term, arguments, kRangeForm);
}

QString RangeSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return setForm(context, term, arguments, kRangeForm);
}

QString CellValue(RunContext& context, const QString& term, const QString& arguments) {
    return methodForm(context, term, arguments, kCellForm);
}

QString CellGetValue(RunContext& context, const QString& term, const QString& arguments) {
    return getForm(context, term, arguments, kCellForm);
}

QString CellSetValue(RunContext& context, const QString& term, const QString& arguments) {
    return setForm(context, term, arguments, kCellForm);
}

// --- object forms: never reported, an empty value when anything is missing ------------------------------

QVariant SheetObject(RunContext& context, const QString& term, const QString& arguments) {
    // Neither isSheetNumber nor existingSheet is used, so no report is made and no bounds are
    // checked: text that is not a number asks for sheet 0.
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() != 1) return QVariant();
    const int sheet = evaluated(context, args[0]).toInt();
    return sheetOf(sheetsOf(context.extension<ExcelState>(), term), sheet).asVariant();
}

QVariant RangeObject(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    // rangeTarget reads args[0] and args[1] unchecked, so this exact count must be tested first.
    if (args.size() != kRangeForm.leading) return QVariant();
    return rangeTarget(context, args).resolve(context.extension<ExcelState>(), term).asVariant();
}

QVariant CellObject(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    // The same guard for cellTarget, which reads three arguments.
    if (args.size() != kCellForm.leading) return QVariant();
    return cellTarget(context, args).resolve(context.extension<ExcelState>(), term).asVariant();
}
