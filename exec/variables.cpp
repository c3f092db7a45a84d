/*
 * Runs the statements that declare, change and step script variables. The variables live in five
 * maps of the RunContext, one for each type, and a name's type is simply the map that holds it. A
 * handler takes the name and the expression from the statement's text, has the evaluator for the
 * target type work out the value, and then stores it. Errors go to the context as line errors; an
 * unknown name in an assignment or a step also ends the run. The forms at the end tie each pattern
 * to its handler.
 */
#include "variables.h"

#include "expr/arithmetic.h"
#include "expr/listexpression.h"
#include "expr/stepforms.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "expr/variantexpression.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

namespace {

QString nameOf(const StatementMatch& statement) {
    return statement.cap(1);
}
// The var and string patterns capture all that follows "=", spaces included: "var x = 5" gives "
// 5", trimmed to "5".
QString expressionOf(const StatementMatch& statement) {
    return statement.cap(2).trimmed();
}

// The two arguments of a list statement, or a line error with the statement's count message.
bool listArguments(RunContext& context, const StatementMatch& statement, const char* keyword, QString& name,
                   QString& argument) {
    const QStringList arguments = SplitArguments(statement.cap(1));
    if (arguments.size() != 2) {
        context.ReportLineError(QStringLiteral(" ") + QLatin1String(keyword) + QStringLiteral("需2个参数"));
        return false;
    }
    name = arguments[0].trimmed();
    argument = arguments[1].trimmed();
    return true;
}

// Points into the map's own value, so a change through it changes the variable. Use it before
// listVars is changed again; the callers evaluate their argument first, so no evaluation falls
// between the look-up and the use. An unknown list is reported but does not end the run here.
QStringList* listNamed(RunContext& context, const QString& name) {
    auto it = context.listVars.find(name);
    if (it == context.listVars.end()) {
        context.ReportLineError(name + QStringLiteral(" strlist未定义"));
        return nullptr;
    }
    return &it.value();
}

} // namespace

// Declarations evaluate first and store afterwards, so "int x = x + 1" reads x before it exists.
void HandleVarDeclaration(RunContext& context, const StatementMatch& statement) {
    const QVariant value = EvalVariantExpression(context, expressionOf(statement));
    context.variantVars.insert(nameOf(statement), value);
}

void HandleStringDeclaration(RunContext& context, const StatementMatch& statement) {
    const QString value = EvalStringExpression(context, expressionOf(statement));
    context.stringVars.insert(nameOf(statement), value);
}

// Each declaration writes to its own map and leaves the others alone. When x is declared as a
// string and then as an int, both maps hold it, and a later assignment to x goes to the string,
// which HandleAssignment asks first.
void HandleIntDeclaration(RunContext& context, const StatementMatch& statement) {
    const int value = EvalIntExpression(context, expressionOf(statement));
    context.intVars.insert(nameOf(statement), value);
}

void HandleDoubleDeclaration(RunContext& context, const StatementMatch& statement) {
    const double value = EvalDoubleExpression(context, expressionOf(statement));
    context.doubleVars.insert(nameOf(statement), value);
}

void HandleStrListDeclaration(RunContext& context, const StatementMatch& statement) {
    const QStringList value = EvalListExpression(context, expressionOf(statement));
    context.listVars.insert(nameOf(statement), value);
}

void HandleStrListAppend(RunContext& context, const StatementMatch& statement) {
    QString name, argument;
    if (!listArguments(context, statement, "strlistappend", name, argument)) return;
    // Evaluated before the list is looked up: a step such as s++ in the argument takes effect even
    // when the list turns out to be undefined.
    const QString value = EvalStringExpression(context, argument);
    if (QStringList* list = listNamed(context, name)) {
        CheckListGrowth(*list, value);
        list->append(value);
    }
}

void HandleStrListRemoveAt(RunContext& context, const StatementMatch& statement) {
    QString name, argument;
    if (!listArguments(context, statement, "strlistremoveat", name, argument)) return;
    const int index = EvalIntExpression(context, argument);
    QStringList* list = listNamed(context, name);
    if (!list) return;
    // Valid positions run from 0 to size - 1: with three entries, 2 removes the last and 3 is
    // reported. A negative index removes nothing and gives no message.
    if (index >= list->size())
        context.ReportLineError(argument + QStringLiteral(" 超出范围"));
    else if (index >= 0)
        list->removeAt(index);
}

void HandleStrListRemove(RunContext& context, const StatementMatch& statement) {
    QString name, argument;
    if (!listArguments(context, statement, "strlistremove", name, argument)) return;
    const QString value = EvalStringExpression(context, argument);
    // Takes out the first equal entry only: removing "a" from a, b, a leaves b, a. A value that is
    // not in the list changes nothing.
    if (QStringList* list = listNamed(context, name)) list->removeOne(value);
}

// The first store that has the name takes the value; the lookup comes before the evaluation, so
// "x = x + 1" reads the old x.
void HandleAssignment(RunContext& context, const StatementMatch& statement) {
    const QString name = nameOf(statement);
    const QString expression = expressionOf(statement);
    if (context.variantVars.contains(name)) {
        const QVariant value = EvalVariantExpression(context, expression);
        context.variantVars.insert(name, value);
    } else if (context.stringVars.contains(name)) {
        const QString value = EvalStringExpression(context, expression);
        context.stringVars.insert(name, value);
    } else if (context.intVars.contains(name)) {
        // The target's type picks the arithmetic: "x = 7 / 2" stores 3 in an int and 3.5 in a
        // double.
        const int value = EvalIntExpression(context, expression);
        context.intVars.insert(name, value);
    } else if (context.doubleVars.contains(name)) {
        const double value = EvalDoubleExpression(context, expression);
        context.doubleVars.insert(name, value);
    } else if (context.listVars.contains(name)) {
        const QStringList value = EvalListExpression(context, expression);
        context.listVars.insert(name, value);
    } else {
        context.ReportLineError(statement.text + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

// Integers count, strings step their first character; the evaluators do the change.
void HandleIncrementDecrement(RunContext& context, const StatementMatch& statement) {
    const QString& text = statement.text;
    QString name;
    // The form's captures are not used: MatchStep finds the name, and the whole text goes on
    // because its signs tell the evaluator which way to step. The int map is asked before the
    // string map, and the evaluator's result is dropped since the change is made in the store.
    MatchStep(text, &name);
    if (context.intVars.contains(name)) {
        EvalIntExpression(context, text);
    } else if (context.stringVars.contains(name)) {
        EvalStringExpression(context, text);
    } else {
        context.ReportLineError(text + QStringLiteral(" ") + name + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

namespace {
// An assignment starts with a name and holds "=".
bool mayBeAssignment(const QString& text) {
    // A cheap gate before the pattern, and wider than it: "if(a==b)" passes here but fails the
    // pattern, where only spaces may stand between the name and "=".
    return !text.isEmpty() && (text[0].isLetter() || text[0] == '_') && text.contains('=');
}
bool mayBeIncrement(const QString& text) {
    return text.size() > 2 && (text.startsWith(QLatin1String("++")) || text.startsWith(QLatin1String("--")) ||
                               text.endsWith(QLatin1String("++")) || text.endsWith(QLatin1String("--")));
}
} // namespace

// clang-format off
constexpr StatementForm kVarDeclaration = StatementForm("var declaration").startsWith("var")
    .pattern(R"(^var\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)").handledBy(HandleVarDeclaration)
    .colour(HighlightRun::Declaration, 1, "var&nbsp;");
// A constexpr constant has internal linkage by default; the extern declarations in variables.h,
// seen before these definitions, let other sources link to them.
constexpr StatementForm kStringDeclaration = StatementForm("string declaration").startsWith("string")
    .pattern(R"(^string\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)").handledBy(HandleStringDeclaration)
    .colour(HighlightRun::Declaration, 4, "string&nbsp;");
constexpr StatementForm kIntDeclaration = StatementForm("int declaration").startsWith("int")
    .pattern(R"(^int\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleIntDeclaration)
    .colour(HighlightRun::Declaration, 2, "int&nbsp;");
constexpr StatementForm kDoubleDeclaration = StatementForm("double declaration").startsWith("double")
    .pattern(R"(^double\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleDoubleDeclaration)
    .colour(HighlightRun::Declaration, 3, "double&nbsp;");
constexpr StatementForm kStrListDeclaration = StatementForm("strlist declaration").startsWith("strlist")
    .pattern(R"(^strlist\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleStrListDeclaration)
    .colour(HighlightRun::Declaration, 5, "strlist&nbsp;");
constexpr StatementForm kStrListAppend = StatementForm("strlistappend").startsWith("strlistappend(")
    .pattern(R"(^strlistappend\((.+)\)$)").handledBy(HandleStrListAppend)
    .colour(HighlightRun::Command, 45, "strlistappend");
constexpr StatementForm kStrListRemoveAt = StatementForm("strlistremoveat").startsWith("strlistremoveat(")
    .pattern(R"(^strlistremoveat\((.+)\)$)").handledBy(HandleStrListRemoveAt)
    .colour(HighlightRun::Command, 46, "strlistremoveat");
constexpr StatementForm kStrListRemove = StatementForm("strlistremove").startsWith("strlistremove(")
    .pattern(R"(^strlistremove\((.+)\)$)").handledBy(HandleStrListRemove)
    .colour(HighlightRun::Command, 47, "strlistremove");
constexpr StatementForm kAssignment = StatementForm("assignment").onlyIf(mayBeAssignment)
    .pattern(R"(^([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)").handledBy(HandleAssignment);
// "x = y++" passes this gate and the first pattern too, so the assignment form has to be asked
// before this one.
constexpr StatementForm kIncrementDecrement = StatementForm("increment or decrement").onlyIf(mayBeIncrement)
    .pattern(R"(^(.+)\+\+$)").pattern(R"(^\+\+(.+)$)").pattern(R"(^(.+)--$)").pattern(R"(^--(.+)$)")
    .handledBy(HandleIncrementDecrement);
// clang-format on
