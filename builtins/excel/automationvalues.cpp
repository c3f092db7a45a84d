#include "automationvalues.h"

#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "expr/variantexpression.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"

#include <QColor>
#include <cmath>

QVariant TypedValue(const QString& value) {
    // "12" becomes the integer 12 and "1.5" the double 1.5.
    if (MatchValuePattern(ValuePattern::IntLiteral, value)) return QVariant(value.toInt());
    if (MatchValuePattern(ValuePattern::DecimalLiteral, value)) return QVariant(value.toDouble());
    return QVariant(value);
}

QVariant NumberValue(double number) {
    constexpr double kExactLimit = 9007199254740992.0; // 2^53: every whole double below it is exact
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < kExactLimit)
        return QVariant(static_cast<qlonglong>(number));
    return QVariant(number);
}

QVariant ColourOrInteger(const QString& property, const QString& value) {
    if (property.toLower() != QLatin1String("color")) return QVariant(value.toInt());
    const QStringList parts = value.split(QLatin1Char(','));
    int rgb[3] = {0, 0, 0};
    // "255,128" gives (255, 128, 0), as the loop stops at the end of the parts; "300,0,0" returns
    // at its first part.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        rgb[i] = parts[i].toInt();
        if (rgb[i] < 0 || rgb[i] > 255) return QVariant(QColor()); // no colour, rather than a clamped one
    }
    return QVariant(QColor(rgb[0], rgb[1], rgb[2], 255));
}

namespace {

bool isAcceptedObjectForm(RunContext& context, const QString& raw,
                          std::initializer_list<const ValueFunctionForm*> objectForms) {
    // Forms are compared by address, so the list must hold the same form objects that the
    // language's lookup returns.
    const ValueFunctionForm* form = context.language.matchFunction(raw, InVariant, nullptr);
    for (const ValueFunctionForm* accepted : objectForms)
        if (form == accepted) return true;
    return false;
}

} // namespace

QVariantList MethodArguments(RunContext& context, const QStringList& rawArguments,
                             std::initializer_list<const ValueFunctionForm*> objectForms) {
    QVariantList list;
    for (const QString& argument : rawArguments) {
        const QString raw = argument.trimmed();
        // Object forms and variant variables are tested first, because the text evaluation below
        // would not keep their object. The type follows the raw text: a literal 5 is passed as a
        // number, but the name of a non-variant variable holding 5 is passed as the text "5".
        if (context.variantVars.contains(raw) || isAcceptedObjectForm(context, raw, objectForms))
            list.append(EvalVariantExpression(context, raw));
        else if (MatchValuePattern(ValuePattern::IntLiteral, raw))
            list.append(EvalStringExpression(context, raw).toInt());
        else if (MatchValuePattern(ValuePattern::DecimalLiteral, raw))
            list.append(EvalStringExpression(context, raw).toDouble());
        else
            list.append(EvalStringExpression(context, raw));
    }
    return list;
}
