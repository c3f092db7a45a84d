#include "stringexpression.h"

#include "expr/arithmeticplan.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/stringplan.h"
#include "expr/termplan.h"
#include "expr/termvalues.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "runtime/variablestore.h"

namespace {

// Moves the first character of a string variable one step up or down in the local code page: its first
// byte changes (modulo 256) and the rest of the value is dropped.
QString stepCharacter(RunContext& context, const StringPlan& plan) {
    Variable* v = context.variables.resolve(plan.variable, plan.name);
    if (!v || !v->has(Variable::Text)) {
        context.ReportLineError(plan.name + QStringLiteral(" 变量未定义"));
        return QString();
    }
    const QString& value = v->text;
    QString stepped;
    if (!value.isEmpty()) {
        // A character outside the basic plane is one character, not half of one.
        const int length = value.size() >= 2 && value[0].isHighSurrogate() && value[1].isLowSurrogate() ? 2 : 1;
        QByteArray bytes = ToLocal8Bit(value.left(length));
        if (!bytes.isEmpty()) {
            bytes[0] = static_cast<char>((static_cast<unsigned char>(bytes[0]) + plan.delta) & 0xFF);
            if (bytes.at(0) != '\0') // a zero byte ends the text
                stepped = FromLocal8Bit(bytes);
        }
    }
    v->text = stepped;
    return stepped;
}

// The control character a term stands for when it is exactly one of the written sequences.
bool isControlSequence(const QString& value) {
    return value.size() <= 4 && value.startsWith(QLatin1Char('\\')) &&
           (value == QLatin1String("\\r\\n") || value == QLatin1String("\\r") || value == QLatin1String("\\n"));
}
QString controlText(const QString& value) {
    if (!isControlSequence(value)) return value;
    if (value == QLatin1String("\\r\\n")) return QStringLiteral("\r\n");
    return value == QLatin1String("\\r") ? QStringLiteral("\r") : QStringLiteral("\n");
}

// The terms from the first-th on, appended to or removed from result.
void concatenate(RunContext& context, const StringPlan& plan, size_t first, QString& result) {
    for (size_t i = first; i < plan.terms.size(); ++i) {
        const ConcatenationTerm& term = plan.terms[i];
        const QString value = controlText(StringValue(context, term.term));
        if (term.append) {
            CheckTextSize(qint64(result.size()) + value.size());
            result += value;
        } else if (!value.isEmpty()) {
            result.remove(value, Qt::CaseSensitive);
        }
    }
}

QString evaluate(RunContext& context, const StringPlan& plan) {
    switch (plan.kind) {
    case StringPlan::Kind::Empty:
        return QString();
    case StringPlan::Kind::Literal:
    case StringPlan::Kind::Number:
        return plan.value;
    case StringPlan::Kind::Step:
        return stepCharacter(context, plan);
    case StringPlan::Kind::Call:
        return StringValue(context, *plan.call);
    case StringPlan::Kind::Concatenation:
        break;
    }
    QString result;
    concatenate(context, plan, 0, result);
    return result;
}

} // namespace

QString EvalStringExpression(RunContext& context, const QString& text) {
    return EvalStringExpression(context, CacheOf(context).string(text));
}

QString EvalStringExpression(RunContext& context, const StringPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    return evaluate(context, plan);
}

QString EvalStringExpressionFor(RunContext& context, const StringPlan& plan, Variable& target) {
    // The first term is the variable's own text, read through its chain one level down: the same text,
    // unless the chain's nesting bound or a written control sequence would change it.
    const bool inPlace = plan.appendsTo(&target) && target.has(Variable::Text) &&
                         context.expressionDepth + 2 <= DepthGuard::kMaxDepth && !isControlSequence(target.text);
    if (!inPlace) return EvalStringExpression(context, plan);
    DepthGuard guard(context);
    QString result = std::move(target.text);
    target.text = QString();
    const int kept = result.size();
    try {
        concatenate(context, plan, 1, result);
    } catch (...) {
        // Only appends happened: the variable gets its own text back.
        result.truncate(kept);
        target.text = std::move(result);
        throw;
    }
    return result;
}
