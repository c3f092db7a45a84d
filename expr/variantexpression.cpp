#include "variantexpression.h"

#include "runtime/runcontext.h"
#include "expr/valuefunctions.h"
#include "expr/valuepatterns.h"

namespace {

struct VariantSlot {
    const char* name;
    ValuePattern pattern;
    VariantFunction function; // nullptr while the spreadsheet objects are missing: an invalid value
};

// clang-format off
const VariantSlot kObjectForms[] = {
    {"wbNshtvar", ValuePattern::WbShtVar, nullptr},
    {"wbNrangevar", ValuePattern::WbRangeVar, nullptr},
    {"wbNcellvar", ValuePattern::WbCellVar, nullptr},
};
// clang-format on

} // namespace

QVariant EvalVariantExpression(RunContext& context, const QString& text) {
    if (auto it = context.variantVars.constFind(text); it != context.variantVars.constEnd()) return it.value();
    QString arguments;
    for (const VariantSlot& form : kObjectForms)
        if (MatchCall(form.pattern, text, &arguments))
            return form.function ? form.function(context, text, arguments.trimmed()) : QVariant();
    return QVariant(); // no message
}
