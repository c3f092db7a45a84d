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

#include <QVarLengthArray>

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

// A term's value that is exactly one of the written sequences stands for its control characters.
bool isControlSequence(const QString& value) {
    return value.size() >= 2 && value.size() <= 4 && value.at(0) == QLatin1Char('\\') &&
           (value == QLatin1String("\\r\\n") || value == QLatin1String("\\r") || value == QLatin1String("\\n"));
}
void toControlText(QString& value) {
    if (!isControlSequence(value)) return;
    value = value == QLatin1String("\\r\\n") ? QStringLiteral("\r\n")
            : value == QLatin1String("\\r")  ? QStringLiteral("\r")
                                             : QStringLiteral("\n");
}
// A term's value as the concatenation takes it. (Values are moved, not copied: every copy of a text is an
// atomic count.)
QString termText(RunContext& context, const TermPlan& term) {
    QString value = StringValue(context, term);
    toControlText(value);
    return value;
}

// A term's value as the concatenation takes it: for a literal or a string variable the text where the plan or
// the variable holds it (where the chain would neither reach its nesting bound nor the value stand for control
// characters), or else the value made into scratch.
const QString& heldText(RunContext& context, const TermPlan& term, QString& scratch) {
    if (context.expressionDepth + 1 <= DepthGuard::kMaxDepth) {
        const QString* held = nullptr;
        if (term.literal == TermPlan::Literal::Quoted)
            held = &term.quotedInside;
        else if (term.isNumber())
            held = &term.text;
        else if (const Variable* v = context.variables.resolve(term.variable, term.text); v && v->has(Variable::Text))
            held = &v->text;
        if (held && !isControlSequence(*held)) return *held;
    }
    scratch = termText(context, term);
    return scratch;
}

// The terms from the first-th on, appended to or removed from result.
void concatenate(RunContext& context, const StringPlan& plan, size_t first, QString& result) {
    if (first == 0 && plan.appendsOnly) {
        // Every term appended: the values first (each checked as it comes, as the text grows), then the text
        // at its length in one piece, rather than grown and moved as each value arrives. Where no term can
        // change a variable, the texts of literals and string variables are read where they are held.
        const int n = static_cast<int>(plan.terms.size());
        QVarLengthArray<QString, 8> made(n);
        QVarLengthArray<const QString*, 8> values(n);
        qint64 length = 0;
        for (int i = 0; i < n; ++i) {
            QString& scratch = made[i];
            values[i] = plan.plainTerms ? &heldText(context, plan.terms[static_cast<size_t>(i)].term, scratch)
                                        : &(scratch = termText(context, plan.terms[static_cast<size_t>(i)].term));
            length += values[i]->size();
            CheckTextSize(length);
        }
        if (length > 0) result.reserve(static_cast<int>(length)); // nothing to hold: null, as appending gives
        for (const QString* value : values)
            result += *value;
        return;
    }
    for (size_t i = first; i < plan.terms.size(); ++i) {
        const ConcatenationTerm& term = plan.terms[i];
        const QString value = termText(context, term.term);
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
    if (plan.terms.size() == 1 && plan.terms.front().append) { // one term: its value, as appended to nothing
        QString value = termText(context, plan.terms.front().term);
        CheckTextSize(value.size());
        return value;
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

const QString& StringExpressionText(RunContext& context, const QString& text, QString& scratch) {
    const StringPlan& plan = CacheOf(context).string(text);
    // The evaluation's own nesting level, then the term's as the concatenation of one term would take it.
    if (context.expressionDepth + 1 <= DepthGuard::kMaxDepth) {
        if (plan.kind == StringPlan::Kind::Literal || plan.kind == StringPlan::Kind::Number) return plan.value;
        if (plan.kind == StringPlan::Kind::Concatenation && plan.terms.size() == 1 && plan.terms.front().append) {
            const DepthGuard guard(context);
            const QString& value = heldText(context, plan.terms.front().term, scratch);
            CheckTextSize(value.size());
            return value;
        }
    }
    scratch = EvalStringExpression(context, plan);
    return scratch;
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
