/*
 * Runs the script statements that declare, assign and step variables and that append to or remove
 * from lists. The statement forms near the end tie each pattern to its handler. A handler first
 * gets a plan kept with the statement, which holds the variable's slot and the text of the
 * expression, then evaluates that expression and changes the variable. The text is compiled
 * separately for each kind of evaluator, and only once that kind is needed. Failures found here go
 * to ReportLineError, and an assignment or step on an undefined variable also ends the run at
 * once.
 */
#include "variables.h"

#include "expr/arithmetic.h"
#include "expr/arithmeticplan.h"
#include "expr/listexpression.h"
#include "expr/stepforms.h"
#include "expr/stringexpression.h"
#include "expr/stringplan.h"
#include "expr/valuepatterns.h"
#include "expr/variantexpression.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

#include <optional>

namespace {

// The var and string patterns take everything after "=", so for "var x = 1" capture 2 is " 1" and
// the trim leaves "1". It is also what lets all declarations and the assignment share one plan
// builder.
QString expressionOf(const StatementMatch& statement) {
    return statement.cap(2).trimmed();
}

// The expression of a statement in each evaluator that may take it, planned the first time that evaluator
// does: an assignment's store is the first that holds the name when it runs.
struct ExpressionPlans {
    QString text;
    // Mutable because handlers only get the plan by const reference, while the accessors below
    // fill these in on first use.
    mutable std::optional<VariantPlan> variant;
    mutable std::optional<StringPlan> string;
    mutable std::optional<ArithmeticPlan> arithmetic; // integer and floating point alike
    mutable std::optional<ListPlan> list;

    // One statement can end up with several plans: "x = y" in a loop may run while x is an integer
    // and again once x is also a var. Each plan stays beside the others and is not rebuilt, so
    // text must not change after the first accessor call.
    const VariantPlan& asVariant(RunContext& context) const {
        if (!variant) variant = PlanVariant(context, text);
        return *variant;
    }
    const StringPlan& asString(RunContext& context) const {
        if (!string) string = DecideString(context, text);
        return *string;
    }
    const ArithmeticPlan& asNumber(RunContext& context) const {
        if (!arithmetic) arithmetic = CompileArithmetic(context, text);
        return *arithmetic;
    }
    const ListPlan& asList(RunContext& context) const {
        if (!list) list = PlanList(context, text);
        return *list;
    }
};

// A declaration or assignment: the slot of the variable and the plans of the right side.
struct AssignmentPlan : StatementPlan {
    Variable* variable = nullptr;
    ExpressionPlans expression;
};

// The handlers dereference the variable without a test, so slot() has to return a non-null pointer
// that stays valid as long as the plan is used. Capture 1 must be the name and capture 2 the
// expression in every form that comes here.
const AssignmentPlan& assignmentPlan(RunContext& context, const StatementMatch& statement) {
    return statement.planned<AssignmentPlan>([&] {
        AssignmentPlan plan;
        plan.variable = context.variables.slot(statement.cap(1));
        plan.expression.text = expressionOf(statement);
        return plan;
    });
}

// A list statement: the list's name and slot, the second argument's text and plans; ok false when the
// statement does not have two arguments.
struct ListStatementPlan : StatementPlan {
    // The other fields are filled only when this is true.
    bool ok = false;
    QString name;
    Variable* list = nullptr;
    ExpressionPlans argument;
};

// "strlistappend(a, b + c)" arrives as "a, b + c" and gives the name "a" and the argument text "b
// + c". A wrong count is kept in the plan too, so running the statement again reports it without
// splitting the text again.
const ListStatementPlan& listStatementPlan(RunContext& context, const StatementMatch& statement) {
    return statement.planned<ListStatementPlan>([&] {
        ListStatementPlan plan;
        const QStringList arguments = SplitArguments(statement.cap(1));
        plan.ok = arguments.size() == 2;
        if (plan.ok) {
            plan.name = arguments[0].trimmed();
            // Here the name is whatever text stood before the comma, not an identifier checked by
            // the pattern. The slot is therefore passed through resolve() together with the name
            // at each run, and the result is tested for null.
            plan.list = context.variables.plannedSlot(plan.name);
            plan.argument.text = arguments[1].trimmed();
        }
        return plan;
    });
}

// The list statement's plan, or a line error with its count message.
const ListStatementPlan* listArguments(RunContext& context, const StatementMatch& statement, const char* keyword) {
    // Null means that the error has already been reported and the caller only has to return.
    const ListStatementPlan& plan = listStatementPlan(context, statement);
    if (plan.ok) return &plan;
    context.ReportLineError(QStringLiteral(" ") + QLatin1String(keyword) + QStringLiteral("需2个参数"));
    return nullptr;
}

// A variable that exists but holds no list counts as undefined here. Call this after evaluating
// the argument, as the handlers do, so that the list is looked up in the state the evaluation
// left.
Variable* listNamed(RunContext& context, const ListStatementPlan& plan) {
    Variable* v = context.variables.resolve(plan.list, plan.name);
    if (v && v->has(Variable::List)) return v;
    context.ReportLineError(plan.name + QStringLiteral(" strlist未定义"));
    return nullptr;
}

// A value about to be kept in a list: without the room a concatenation left for more characters, so that a
// long list of short texts takes no more than their characters (a shared text is left as it is).
void compact(QString& value) {
    // Squeezing a text that shares its characters would give it a copy of its own and cost memory
    // instead of saving it.
    if (value.isDetached() && value.capacity() > value.size()) value.squeeze();
}

} // namespace

// Declarations evaluate first and store afterwards, so "int x = x + 1" reads x before it exists.
void HandleVarDeclaration(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    const QVariant value = EvalVariantExpression(context, plan.expression.asVariant(context));
    VariantStore::Set(*plan.variable, value);
}

void HandleStringDeclaration(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    // The evaluator is also given the variable the text is meant for, which the list statements,
    // having no such target, do not pass.
    QString value = EvalStringExpressionFor(context, plan.expression.asString(context), *plan.variable);
    StringStore::Set(*plan.variable, std::move(value));
}

void HandleIntDeclaration(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    // Integer and double declarations use the same compiled arithmetic; the evaluator called here
    // decides the type of the result.
    const int value = EvalIntExpression(context, plan.expression.asNumber(context));
    IntStore::Set(*plan.variable, value);
}

void HandleDoubleDeclaration(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    const double value = EvalDoubleExpression(context, plan.expression.asNumber(context));
    DoubleStore::Set(*plan.variable, value);
}

void HandleStrListDeclaration(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    QStringList value = EvalListExpression(context, plan.expression.asList(context));
    ListStore::Set(*plan.variable, std::move(value));
}

void HandleStrListAppend(RunContext& context, const StatementMatch& statement) {
    const ListStatementPlan* plan = listArguments(context, statement, "strlistappend");
    if (!plan) return;
    QString value = EvalStringExpression(context, plan->argument.asString(context));
    if (Variable* list = listNamed(context, *plan)) {
        // Both limits are checked before anything changes, so a check that does not return leaves
        // the list and its character count in step. With 2 entries of 7 characters together,
        // appending "abc" is checked as 3 entries and 10 characters.
        CheckTextSize(value.size());
        CheckListSize(qint64(list->list.size()) + 1, list->listChars + value.size());
        compact(value);
        // Counted before the move below, after which value can no longer be relied on for its
        // size. listChars must stay the sum of the entries' lengths, so every change to the list
        // here adjusts it.
        list->listChars += value.size();
        list->list.append(std::move(value));
    }
}

void HandleStrListRemoveAt(RunContext& context, const StatementMatch& statement) {
    const ListStatementPlan* plan = listArguments(context, statement, "strlistremoveat");
    if (!plan) return;
    const int index = EvalIntExpression(context, plan->argument.asNumber(context));
    Variable* list = listNamed(context, *plan);
    if (!list) return;
    // Indexes count from 0: in a list of 3, 0 to 2 remove an entry, 3 and above are a line error,
    // and a negative index leaves the list alone without a message.
    if (index >= list->list.size()) {
        context.ReportLineError(plan->argument.text + QStringLiteral(" 超出范围"));
    } else if (index >= 0) {
        // The length has to be read while the entry is still in the list.
        list->listChars -= list->list.at(index).size();
        list->list.removeAt(index);
    }
}

void HandleStrListRemove(RunContext& context, const StatementMatch& statement) {
    const ListStatementPlan* plan = listArguments(context, statement, "strlistremove");
    if (!plan) return;
    const QString value = EvalStringExpression(context, plan->argument.asString(context));
    // Only the first equal entry goes: removing "a" from a, b, a leaves b, a. When nothing
    // matches, the list and its count stay as they are and no error is raised. An equal text has
    // the same length, so value's size is the right amount to subtract.
    if (Variable* list = listNamed(context, *plan))
        if (list->list.removeOne(value)) list->listChars -= value.size();
}

// The first store that has the name takes the value; the lookup comes before the evaluation, so
// "x = x + 1" reads the old x.
void HandleAssignment(RunContext& context, const StatementMatch& statement) {
    const AssignmentPlan& plan = assignmentPlan(context, statement);
    Variable& v = *plan.variable;
    const ExpressionPlans& expression = plan.expression;
    // One variable can hold several kinds at once, since each kind is a name space of its own. The
    // order of these tests is the rule: with x declared both as var and as int, "x = 5" changes
    // the var and leaves the int.
    if (v.has(Variable::Variant)) {
        const QVariant value = EvalVariantExpression(context, expression.asVariant(context));
        VariantStore::Set(v, value);
    } else if (v.has(Variable::Text)) {
        QString value = EvalStringExpressionFor(context, expression.asString(context), v);
        StringStore::Set(v, std::move(value));
    } else if (v.has(Variable::Integer)) {
        const int value = EvalIntExpression(context, expression.asNumber(context));
        IntStore::Set(v, value);
    } else if (v.has(Variable::Floating)) {
        const double value = EvalDoubleExpression(context, expression.asNumber(context));
        DoubleStore::Set(v, value);
    } else if (v.has(Variable::List)) {
        QStringList value = EvalListExpression(context, expression.asList(context));
        ListStore::Set(v, std::move(value));
    } else {
        // The slot exists even for a name that was never declared; holding none of the kinds is
        // what makes it undefined.
        context.ReportLineError(statement.text + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

namespace {
// An increment or decrement: the variable's name and slot, and the statement as an expression of each kind.
struct StepPlan : StatementPlan {
    QString name;
    Variable* variable = nullptr;
    ExpressionPlans step;
};
} // namespace

// Integers count, strings step their first character; the evaluators do the change.
void HandleIncrementDecrement(RunContext& context, const StatementMatch& statement) {
    const StepPlan& plan = statement.planned<StepPlan>([&] {
        StepPlan made;
        MatchStep(statement.text, &made.name);
        made.variable = context.variables.plannedSlot(made.name);
        // The whole statement, such as "i++", serves as the expression, because the evaluators
        // carry out the step as a side effect.
        made.step.text = statement.text;
        return made;
    });
    const Variable* v = context.variables.resolve(plan.variable, plan.name);
    // Integer is tested before text, the reverse of plain assignment, so a name holding both steps
    // its integer. A name that holds only a double, a var or a list gets the undefined message
    // below.
    if (v && v->has(Variable::Integer)) {
        // The result is dropped; the evaluator has already changed the variable.
        EvalIntExpression(context, plan.step.asNumber(context));
    } else if (v && v->has(Variable::Text)) {
        EvalStringExpression(context, plan.step.asString(context));
    } else {
        context.ReportLineError(statement.text + QStringLiteral(" ") + plan.name + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

namespace {
// An assignment starts with a name and holds "=".
bool mayBeAssignment(const QString& text) {
    // A cheap test that may pass too much but must not refuse a text the pattern accepts: "f(a=1)"
    // passes here and then fails the pattern.
    return !text.isEmpty() && (text[0].isLetter() || text[0] == '_') && text.contains('=');
}
bool mayBeIncrement(const QString& text) {
    // More than 2 characters, because the patterns need at least one beside the sign: "i++"
    // passes, a bare "++" does not.
    return text.size() > 2 && (text.startsWith(QLatin1String("++")) || text.startsWith(QLatin1String("--")) ||
                               text.endsWith(QLatin1String("++")) || text.endsWith(QLatin1String("--")));
}
} // namespace

// clang-format off
constexpr StatementForm kVarDeclaration = StatementForm("var declaration").startsWith("var")
    .pattern(R"(^var\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)").handledBy(HandleVarDeclaration)
    .colour(HighlightRun::Declaration, 1, "var ");
constexpr StatementForm kStringDeclaration = StatementForm("string declaration").startsWith("string")
    .pattern(R"(^string\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)").handledBy(HandleStringDeclaration)
    .colour(HighlightRun::Declaration, 4, "string ");
// The prefix alone proves little: "interval = 5" also starts with "int", but the pattern wants a
// blank after the keyword and so leaves it to the assignment form.
constexpr StatementForm kIntDeclaration = StatementForm("int declaration").startsWith("int")
    .pattern(R"(^int\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleIntDeclaration)
    .colour(HighlightRun::Declaration, 2, "int ");
constexpr StatementForm kDoubleDeclaration = StatementForm("double declaration").startsWith("double")
    .pattern(R"(^double\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleDoubleDeclaration)
    .colour(HighlightRun::Declaration, 3, "double ");
constexpr StatementForm kStrListDeclaration = StatementForm("strlist declaration").startsWith("strlist")
    .pattern(R"(^strlist\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleStrListDeclaration)
    .colour(HighlightRun::Declaration, 5, "strlist ");
// The capture runs to the last parenthesis, so "strlistappend(a, f(b))" yields "a, f(b)". Empty
// parentheses do not match at all and never reach the argument count message.
constexpr StatementForm kStrListAppend = StatementForm("strlistappend").startsWith("strlistappend(")
    .pattern(R"(^strlistappend\((.+)\)$)").handledBy(HandleStrListAppend)
    .colour(HighlightRun::Command, 45, "strlistappend");
constexpr StatementForm kStrListRemoveAt = StatementForm("strlistremoveat").startsWith("strlistremoveat(")
    .pattern(R"(^strlistremoveat\((.+)\)$)").handledBy(HandleStrListRemoveAt)
    .colour(HighlightRun::Command, 46, "strlistremoveat");
constexpr StatementForm kStrListRemove = StatementForm("strlistremove").startsWith("strlistremove(")
    .pattern(R"(^strlistremove\((.+)\)$)").handledBy(HandleStrListRemove)
    .colour(HighlightRun::Command, 47, "strlistremove");
// The name cannot contain "=", so the first one splits the statement: "a = b = c" gives "a" and "b
// = c".
constexpr StatementForm kAssignment = StatementForm("assignment").onlyIf(mayBeAssignment)
    .pattern(R"(^([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleAssignment);
// These patterns accept any text beside the sign, and the handler ignores their captures:
// MatchStep finds the name, and the lookup decides whether it can be stepped.
constexpr StatementForm kIncrementDecrement = StatementForm("increment or decrement").onlyIf(mayBeIncrement)
    .pattern(R"(^(.+)\+\+$)").pattern(R"(^\+\+(.+)$)").pattern(R"(^(.+)--$)").pattern(R"(^--(.+)$)")
    .handledBy(HandleIncrementDecrement);
// clang-format on
