#include "termvalues.h"

#include "builtins/text/stringfunctions.h"
#include "runtime/runcontext.h"
#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "expr/valuefunctions.h"
#include "expr/valuepatterns.h"

#include <cstddef>

// Slot layout. Each chain first tests the literal forms and the variable stores in its own order (code
// below), then walks its slot table from top to bottom: the special variables (matched by name), the
// data-file family, the spreadsheet family and the value functions, each slot on its own line in the
// language's order. A slot holds the feature's StringFunction or IntFunction, or nullptr while the feature
// is missing; a matched slot without a function falls to the chain's last step (an error in string
// context, the text's number in the numeric contexts). Results are converted by the chain, never by the
// function: text to a number with QString::toInt / toDouble, a number to text with QString::number.

namespace {

struct ValueFunction {
    StringFunction text = nullptr;
    IntFunction number = nullptr;
    constexpr ValueFunction(std::nullptr_t) {}
    constexpr ValueFunction(StringFunction function) : text(function) {}
    constexpr ValueFunction(IntFunction function) : number(function) {}
    bool missing() const { return !text && !number; }
};

struct ValueSlot {
    const char* name;     // the function's or special variable's name
    ValuePattern pattern; // None: matched by the name alone (special variables)
    ValueFunction function;
};

using P = ValuePattern;

// clang-format off
const ValueSlot kStringSlots[] = {
    {"var_icnt", ValuePattern::None, nullptr},
    {"var_input", ValuePattern::None, nullptr},
    {"var_clipboard", ValuePattern::None, nullptr},
    {"var_mouse", ValuePattern::None, nullptr},
    {"var_mousex", ValuePattern::None, nullptr},
    {"var_mousey", ValuePattern::None, nullptr},
    {"var_csvresult", ValuePattern::None, nullptr},
    {"csvresult", ValuePattern::CsvResult, nullptr},
    {"csvadd", ValuePattern::CsvAdd, nullptr},
    {"csvsearch", ValuePattern::CsvSearch, nullptr},
    {"csvdelete", ValuePattern::CsvDelete, nullptr},
    {"excelcall", ValuePattern::ExcelCall, nullptr},
    {"excelset", ValuePattern::ExcelSet, nullptr},
    {"excelquit", ValuePattern::ExcelQuit, nullptr},
    {"wbN", ValuePattern::Wb, nullptr},
    {"wbNshts", ValuePattern::WbShts, nullptr},
    {"wbNsht", ValuePattern::WbSht, nullptr},
    {"wbNshtget", ValuePattern::WbShtGet, nullptr},
    {"wbNshtset", ValuePattern::WbShtSet, nullptr},
    {"wbNrange", ValuePattern::WbRange, nullptr},
    {"wbNrangeset", ValuePattern::WbRangeSet, nullptr},
    {"wbNrangeget", ValuePattern::WbRangeGet, nullptr},
    {"wbNcell", ValuePattern::WbCell, nullptr},
    {"wbNcellset", ValuePattern::WbCellSet, nullptr},
    {"wbNcellget", ValuePattern::WbCellGet, nullptr},
    {"input", ValuePattern::Input, nullptr},
    {"encode", ValuePattern::Encode, nullptr},
    {"decode", ValuePattern::Decode, nullptr},
    {"post", ValuePattern::Post, nullptr},
    {"get", ValuePattern::Get, nullptr},
    {"fromutf8", ValuePattern::FromUtf8, nullptr},
    {"strreplace", ValuePattern::StrReplace, StrReplaceValue},
    {"strtrim", ValuePattern::StrTrim, StrTrimValue},
    {"strmid", ValuePattern::StrMid, StrMidValue},
    {"strtolower", ValuePattern::StrToLower, StrToLowerValue},
    {"strtoupper", ValuePattern::StrToUpper, StrToUpperValue},
    {"date", ValuePattern::Date, nullptr},
    {"recognisechar", ValuePattern::RecogniseChar, nullptr},
    {"fileread", ValuePattern::FileRead, nullptr},
    {"strlistat", ValuePattern::StrListAt, StrListAtValue},
};

// var_input, var_mouse and var_csvresult have no numeric form.
const ValueSlot kIntSlots[] = {
    {"var_icnt", ValuePattern::None, nullptr},
    {"var_clipboard", ValuePattern::None, nullptr},
    {"var_mousex", ValuePattern::None, nullptr},
    {"var_mousey", ValuePattern::None, nullptr},
    {"csvresult", ValuePattern::CsvResult, nullptr},
    {"csvadd", ValuePattern::CsvAdd, nullptr},
    {"csvsearch", ValuePattern::CsvSearch, nullptr},
    {"csvdelete", ValuePattern::CsvDelete, nullptr},
    {"excelcall", ValuePattern::ExcelCall, nullptr},
    {"excelset", ValuePattern::ExcelSet, nullptr},
    {"excelquit", ValuePattern::ExcelQuit, nullptr},
    {"wbN", ValuePattern::Wb, nullptr},
    {"wbNshts", ValuePattern::WbShts, nullptr},
    {"wbNsht", ValuePattern::WbSht, nullptr},
    {"wbNshtget", ValuePattern::WbShtGet, nullptr},
    {"wbNshtset", ValuePattern::WbShtSet, nullptr},
    {"wbNrange", ValuePattern::WbRange, nullptr},
    {"wbNrangeset", ValuePattern::WbRangeSet, nullptr},
    {"wbNrangeget", ValuePattern::WbRangeGet, nullptr},
    {"wbNcell", ValuePattern::WbCell, nullptr},
    {"wbNcellset", ValuePattern::WbCellSet, nullptr},
    {"wbNcellget", ValuePattern::WbCellGet, nullptr},
    {"strlen", ValuePattern::StrLen, StrLenValue},
    {"strindexof", ValuePattern::StrIndexOf, StrIndexOfValue},
    {"isfile", ValuePattern::IsFile, nullptr},
    {"isfolder", ValuePattern::IsFolder, nullptr},
    {"date", ValuePattern::Date, nullptr},
    {"recognise", ValuePattern::Recognise, nullptr},
    {"recognisechange", ValuePattern::RecogniseChange, nullptr},
    {"message", ValuePattern::Message, nullptr},
    {"strlistlen", ValuePattern::StrListLen, StrListLenValue},
};

// recognisechange has no floating-point form.
const ValueSlot kDoubleSlots[] = {
    {"var_icnt", ValuePattern::None, nullptr},
    {"var_clipboard", ValuePattern::None, nullptr},
    {"var_mousex", ValuePattern::None, nullptr},
    {"var_mousey", ValuePattern::None, nullptr},
    {"csvresult", ValuePattern::CsvResult, nullptr},
    {"csvadd", ValuePattern::CsvAdd, nullptr},
    {"csvsearch", ValuePattern::CsvSearch, nullptr},
    {"csvdelete", ValuePattern::CsvDelete, nullptr},
    {"excelcall", ValuePattern::ExcelCall, nullptr},
    {"excelset", ValuePattern::ExcelSet, nullptr},
    {"excelquit", ValuePattern::ExcelQuit, nullptr},
    {"wbN", ValuePattern::Wb, nullptr},
    {"wbNshts", ValuePattern::WbShts, nullptr},
    {"wbNsht", ValuePattern::WbSht, nullptr},
    {"wbNshtget", ValuePattern::WbShtGet, nullptr},
    {"wbNshtset", ValuePattern::WbShtSet, nullptr},
    {"wbNrange", ValuePattern::WbRange, nullptr},
    {"wbNrangeset", ValuePattern::WbRangeSet, nullptr},
    {"wbNrangeget", ValuePattern::WbRangeGet, nullptr},
    {"wbNcell", ValuePattern::WbCell, nullptr},
    {"wbNcellset", ValuePattern::WbCellSet, nullptr},
    {"wbNcellget", ValuePattern::WbCellGet, nullptr},
    {"strlen", ValuePattern::StrLen, StrLenValue},
    {"strindexof", ValuePattern::StrIndexOf, StrIndexOfValue},
    {"isfile", ValuePattern::IsFile, nullptr},
    {"isfolder", ValuePattern::IsFolder, nullptr},
    {"date", ValuePattern::Date, nullptr},
    {"recognise", ValuePattern::Recognise, nullptr},
    {"message", ValuePattern::Message, nullptr},
    {"strlistlen", ValuePattern::StrListLen, StrListLenValue},
};
// clang-format on

// The first slot of the table that recognises the term, with the call's trimmed argument text.
template <size_t N> const ValueSlot* findSlot(const ValueSlot (&table)[N], const QString& term, QString& arguments) {
    const bool special = term.startsWith(QLatin1String("var_"));
    const bool call = term.endsWith(')');
    if (!special && !call) return nullptr;
    for (const ValueSlot& slot : table) {
        if (slot.pattern == P::None) {
            if (special && term == QLatin1String(slot.name)) {
                arguments.clear();
                return &slot;
            }
        } else if (call && MatchCall(slot.pattern, term, &arguments)) {
            arguments = arguments.trimmed();
            return &slot;
        }
    }
    return nullptr;
}

} // namespace

QString StringValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    QString inside;
    if (MatchValuePattern(P::Quoted, term, &inside)) return inside;
    if (MatchValuePattern(P::IntLiteral, term) || MatchValuePattern(P::DecimalLiteral, term)) return term;
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd())
        return QString::number(it.value(), 10);
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return QString::number(it.value(), 'g', 6);
    QString arguments;
    if (const ValueSlot* slot = findSlot(kStringSlots, term, arguments)) {
        if (slot->function.text) return slot->function.text(context, term, arguments);
        if (slot->function.number) return QString::number(slot->function.number(context, term, arguments), 10);
    }
    context.ReportLineError(term + QStringLiteral(" string参数不正确"));
    return term;
}

int IntValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    if (MatchValuePattern(P::IntLiteral, term)) return term.toInt(nullptr, 10); // beyond 32 bits: 0
    if (MatchValuePattern(P::DecimalLiteral, term)) return TruncateToInt(term.toDouble());
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return TruncateToInt(it.value());
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd())
        return it.value().toInt(nullptr, 10);
    QString arguments;
    if (const ValueSlot* slot = findSlot(kIntSlots, term, arguments)) {
        if (slot->function.number) return slot->function.number(context, term, arguments);
        if (slot->function.text) return slot->function.text(context, term, arguments).toInt(nullptr, 10);
    }
    return term.toInt(nullptr, 10);
}

double DoubleValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0.0;
    if (MatchValuePattern(P::IntLiteral, term) || MatchValuePattern(P::DecimalLiteral, term)) return term.toDouble();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value().toDouble();
    QString arguments;
    if (const ValueSlot* slot = findSlot(kDoubleSlots, term, arguments)) {
        if (slot->function.number) return slot->function.number(context, term, arguments);
        if (slot->function.text) return slot->function.text(context, term, arguments).toDouble();
    }
    return term.toDouble();
}
