#include "arithmetic.h"

#include "expr/arithmeticplan.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/termplan.h"
#include "expr/termvalues.h"
#include "expr/textscan.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"
#include "runtime/variablestore.h"

#include <QVarLengthArray>
#include <climits>
#include <cstdint>

namespace {

// A value written back into the text, as the kept templates see it: digits, maybe behind a "-".
template <class Value> struct WrittenValue {
    // For -5 this is -5, with negative set, operand 5 and digits "5"; the "-" itself belongs to
    // the surrounding text.
    Value value = 0;
    bool negative = false;
    bool opaque = false; // its text holds a sign the templates cannot place (an exponent): written out
    bool literal = true; // its digits read back as a literal; otherwise they go through the term chain
    Value operand = 0;   // the digits' value as a literal
    QString digits;      // the text after the "-" (made on demand for integers)
};

// The two evaluators are twins: the same steps over a different value type.
struct IntRules {
    using Value = int;
    static constexpr Variable::Kind kKind = Variable::Integer;
    static Value& held(Variable& v) { return v.integer; }
    static Value literal(const ArithmeticPlan& plan) { return plan.literalInt; }
    static Value term(RunContext& context, const QString& text) { return IntValue(context, text); }
    static Value term(RunContext& context, const TermPlan& plan) { return IntValue(context, plan); }
    static QString write(Value value) { return QString::number(value, 10); }
    static WrittenValue<Value> writeBack(Value value) {
        WrittenValue<Value> written;
        written.value = value;
        written.negative = value < 0;
        // The digits of the smallest integer are beyond 32 bits: read back as a literal they give 0.
        written.operand = value >= 0 ? value : value == INT_MIN ? 0 : -value;
        return written;
    }
    static const QString& digits(WrittenValue<Value>& written) {
        if (written.digits.isEmpty())
            written.digits = QString::number(written.negative ? -static_cast<qint64>(written.value) : written.value);
        return written.digits;
    }
    // 32-bit wrap-around, computed without signed overflow.
    static Value add(Value a, Value b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    static Value subtract(Value a, Value b) {
        return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static Value multiply(Value a, Value b) {
        return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }
    // term() gives the term's text, for the message.
    template <class TermText> static Value divide(RunContext& context, const TermText& term, Value a, Value b) {
        if (b == 0) {
            context.ReportLineError(term() + QStringLiteral(" 除数不能为零"));
            return 0;
        }
        if (a == INT_MIN && b == -1) // the one quotient beyond 32 bits wraps like the others
            return INT_MIN;
        return a / b;
    }
};

struct DoubleRules {
    using Value = double;
    static constexpr Variable::Kind kKind = Variable::Floating;
    static Value& held(Variable& v) { return v.floating; }
    static Value literal(const ArithmeticPlan& plan) { return plan.literalDouble; }
    static Value term(RunContext& context, const QString& text) { return DoubleValue(context, text); }
    static Value term(RunContext& context, const TermPlan& plan) { return DoubleValue(context, plan); }
    static QString write(Value value) { return QString::number(value, 'g', 6); }
    static WrittenValue<Value> writeBack(Value value) {
        WrittenValue<Value> written;
        written.value = value;
        const QString text = write(value);
        written.opaque = text.contains(QLatin1Char('e'));
        written.negative = text.startsWith(QLatin1Char('-'));
        written.digits = written.negative ? text.mid(1) : text;
        written.literal = MatchValuePattern(ValuePattern::IntLiteral, written.digits) ||
                          MatchValuePattern(ValuePattern::DecimalLiteral, written.digits);
        written.operand = written.literal ? written.digits.toDouble() : 0.0;
        return written;
    }
    static const QString& digits(WrittenValue<Value>& written) { return written.digits; }
    static Value add(Value a, Value b) { return a + b; }
    static Value subtract(Value a, Value b) { return a - b; }
    static Value multiply(Value a, Value b) { return a * b; }
    template <class TermText> static Value divide(RunContext&, const TermText&, Value a, Value b) {
        return a / b; // IEEE 754 infinities
    }
};

// Increment or decrement of a variable of the evaluator's own store: the new value, or 0 and a line error.
template <typename Rules> typename Rules::Value stepVariable(RunContext& context, const ArithmeticPlan& plan) {
    Variable* v = context.variables.resolve(plan.variable, plan.name);
    if (!v || !v->has(Rules::kKind)) {
        context.ReportLineError(plan.name + QStringLiteral(" 变量未定义"));
        return 0;
    }
    auto& value = Rules::held(*v);
    value = plan.delta > 0 ? Rules::add(value, 1) : Rules::subtract(value, 1);
    return value;
}

template <typename Rules> typename Rules::Value evaluatePlan(RunContext&, PlanGrowth&, const ArithmeticPlan&);

template <typename Rules> class Rewriting {
public:
    using Value = typename Rules::Value;
    Rewriting(RunContext& context, PlanGrowth& growth) : context_(context), growth_(growth) {}

    Value run(const ReduceStep* step) {
        std::unique_ptr<ReduceStep> spare[2]; // steps made for this evaluation alone, the last two
        for (int made = 0;; ++made) {
            Value value = 0;
            switch (step->kind) {
            case ReduceStep::Kind::Sum:
                return sum(*step);
            case ReduceStep::Kind::Rewrite:
                return carryOn(writeOut(step->after), step->nextStage);
            case ReduceStep::Kind::Group: {
                std::unique_ptr<ArithmeticPlan> spareInside;
                value = evaluatePlan<Rules>(context_, growth_, step->insidePlan(context_, growth_, spareInside));
                break;
            }
            case ReduceStep::Kind::Product: {
                const Value left = operand(step->left);
                const Value right = operand(step->right);
                value = step->multiply ? Rules::multiply(left, right)
                                       : Rules::divide(
                                             context_, [&] { return writeOut(step->term); }, left, right);
                break;
            }
            }
            values_.append(Rules::writeBack(value));
            if (values_.back().opaque) return carryOn(writeOutWithLast(step->after), step->nextStage);
            step = &step->next(context_, values_.back().negative, growth_, spare[made % 2]);
        }
    }

private:
    Value sum(const ReduceStep& step) {
        Value sum = 0;
        for (size_t i = 0; i < step.parts.size(); ++i) {
            const Value v = operand(step.parts[i]);
            sum = (step.signs.isEmpty() || step.signs[static_cast<int>(i)] == '+') ? Rules::add(sum, v)
                                                                                   : Rules::subtract(sum, v);
        }
        return sum;
    }

    // A term's value as the term chain gives it.
    Value operand(const ArithmeticOperand& operand) {
        switch (operand.kind) {
        case ArithmeticOperand::Kind::Text:
            return Rules::term(context_, operand.term);
        case ArithmeticOperand::Kind::Placeholder: {
            WrittenValue<Value>& written = values_[operand.placeholder];
            if (!written.literal) return Rules::term(context_, Rules::digits(written));
            // The chain on a literal: its nesting guard, then the literal's value.
            DepthGuard guard(context_);
            return guard.tooDeep() ? 0 : written.operand;
        }
        case ArithmeticOperand::Kind::Mixed:
            return Rules::term(context_, writeOut(operand.cells));
        }
        return 0;
    }

    QString writeOut(const Cells& cells) {
        return WriteOut(cells, [this](int k) { return Rules::digits(values_[k]); });
    }

    // The text after a value the templates cannot place: the signs of the values before it are in the cells,
    // its own is not, so it goes in whole, as the text would have it.
    QString writeOutWithLast(const Cells& cells) {
        // Placed whole, -0.00001 goes in as "-1e-05"; its digits alone would give "1e-05" and lose
        // the sign.
        const int last = values_.size() - 1;
        return WriteOut(cells, [this, last](int k) {
            return k == last ? Rules::write(values_[k].value) : Rules::digits(values_[k]);
        });
    }

    // The text written out, a text built as the run goes: the evaluation carries on from its plan in the
    // run's cache, at the stage it had reached.
    Value carryOn(const QString& text, ReduceStage stage) {
        const RewrittenPlan& plan = CacheOf(context_).rewritten(text, stage);
        return Rewriting(context_, plan.growth).run(&plan.first);
    }

    RunContext& context_;
    PlanGrowth& growth_;
    QVarLengthArray<WrittenValue<Value>, 8> values_;
};

template <typename Rules>
typename Rules::Value evaluatePlan(RunContext& context, PlanGrowth& growth, const ArithmeticPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    switch (plan.kind) {
    case ArithmeticPlan::Kind::Empty:
        return 0;
    case ArithmeticPlan::Kind::IntegerLiteral:
    case ArithmeticPlan::Kind::DecimalLiteral:
        return Rules::literal(plan);
    case ArithmeticPlan::Kind::Step:
        return stepVariable<Rules>(context, plan);
    case ArithmeticPlan::Kind::Call:
        return Rules::term(context, *plan.term);
    case ArithmeticPlan::Kind::Term:
        return Rules::add(0, Rules::term(context, *plan.term)); // as the sum of one part: -0.0 gives 0
    case ArithmeticPlan::Kind::Reduce:
        return Rewriting<Rules>(context, growth).run(plan.reduce.get());
    }
    return 0;
}

} // namespace

int EvalIntExpression(RunContext& context, const QString& text) {
    return EvalIntExpression(context, CacheOf(context).arithmetic(text));
}

double EvalDoubleExpression(RunContext& context, const QString& text) {
    return EvalDoubleExpression(context, CacheOf(context).arithmetic(text));
}

int EvalIntExpression(RunContext& context, const ArithmeticPlan& plan) {
    return evaluatePlan<IntRules>(context, plan.growth, plan);
}

double EvalDoubleExpression(RunContext& context, const ArithmeticPlan& plan) {
    return evaluatePlan<DoubleRules>(context, plan.growth, plan);
}

int TruncateToInt(double value) {
    // The bounds apply to the value before truncation: -2147483648.9 is cut to the smallest int
    // and passes, 2147483648 does not. NaN fails both comparisons, so the negated test catches it
    // too. Outside the range the cast would be undefined behaviour.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return static_cast<int>(value);
}
