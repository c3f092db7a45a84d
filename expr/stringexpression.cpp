#include "stringexpression.h"

#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/stringplan.h"
#include "expr/termplan.h"
#include "expr/termvalues.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

namespace {

// Moves the first character of a string variable one step up or down in the local code page: its first
// byte changes (modulo 256) and the rest of the value is dropped.
QString stepCharacter(RunContext& context, const QString& name, int delta) {
    auto it = context.stringVars.find(name);
    if (it == context.stringVars.end()) {
        context.ReportLineError(name + QStringLiteral(" 变量未定义"));
        return QString();
    }
    const QString& value = it.value();
    QString stepped;
    if (!value.isEmpty()) {
        // A character outside the basic plane is one character, not half of one.
        const int length = value.size() >= 2 && value[0].isHighSurrogate() && value[1].isLowSurrogate() ? 2 : 1;
        QByteArray bytes = ToLocal8Bit(value.left(length));
        if (!bytes.isEmpty()) {
            bytes[0] = static_cast<char>((static_cast<unsigned char>(bytes[0]) + delta) & 0xFF);
            if (bytes.at(0) != '\0') // a zero byte ends the text
                stepped = FromLocal8Bit(bytes);
        }
    }
    it.value() = stepped;
    return stepped;
}

// The control character a term stands for when it is exactly one of the written sequences.
QString controlText(const QString& value) {
    if (value == QLatin1String("\\r\\n")) return QStringLiteral("\r\n");
    if (value == QLatin1String("\\r")) return QStringLiteral("\r");
    if (value == QLatin1String("\\n")) return QStringLiteral("\n");
    return value;
}

// The term chain on a text, through its plan (found on first use).
QString termValue(RunContext& context, EvaluatorCache& cache, const QString& text, const TermPlan*& kept) {
    if (!kept) kept = &cache.term(text);
    return StringValue(context, *kept);
}

QString evaluate(RunContext& context, const StringPlan& plan, const QString& text, EvaluatorCache& cache) {
    switch (plan.kind) {
    case StringPlan::Kind::Empty:
        return QString();
    case StringPlan::Kind::Literal:
    case StringPlan::Kind::Number:
        return plan.value;
    case StringPlan::Kind::Step:
        return stepCharacter(context, plan.name, plan.delta);
    case StringPlan::Kind::Call:
        return termValue(context, cache, text, plan.term);
    case StringPlan::Kind::Concatenation:
        break;
    }
    QString result;
    for (const ConcatenationTerm& term : plan.terms) {
        const QString value = controlText(termValue(context, cache, term.text, term.term));
        if (term.append) {
            CheckTextSize(qint64(result.size()) + value.size());
            result += value;
        } else if (!value.isEmpty()) {
            result.remove(value, Qt::CaseSensitive);
        }
    }
    return result;
}

} // namespace

QString EvalStringExpression(RunContext& context, const QString& text) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    EvaluatorCache& cache = CacheOf(context);
    return evaluate(context, cache.string(text), text, cache);
}

QString EvalStringExpression(RunContext& context, const QString& text, const StringPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    return evaluate(context, plan, text, CacheOf(context));
}
