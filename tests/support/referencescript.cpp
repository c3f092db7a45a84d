#include "referencescript.h"

#include "builtins/desktop/systemcommands.h"
#include "exec/bracecheck.h"
#include "exec/controlflow.h"
#include "exec/dispatch.h"
#include "exec/labels.h"
#include "exec/variables.h"
#include "expr/listexpression.h"
#include "expr/stepforms.h"
#include "expr/valuepatterns.h"
#include "expr/variantexpression.h"
#include "referenceevaluators.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "runtime/wholetextpattern.h"

#include <new>

namespace reference {

namespace {

QString argument(const StatementMatch& statement, int capture) {
    return statement.cap(capture).trimmed();
}

bool listArguments(RunContext& context, const StatementMatch& statement, const char* keyword, QString& name,
                   QString& value) {
    const QStringList arguments = SplitArguments(statement.cap(1));
    if (arguments.size() != 2) {
        context.ReportLineError(QStringLiteral(" ") + QLatin1String(keyword) + QStringLiteral("需2个参数"));
        return false;
    }
    name = arguments[0].trimmed();
    value = arguments[1].trimmed();
    return true;
}

bool listExists(RunContext& context, const QString& name) {
    if (context.listVars.contains(name)) return true;
    context.ReportLineError(name + QStringLiteral(" strlist未定义"));
    return false;
}

void assignment(RunContext& context, const StatementMatch& statement) {
    const QString name = statement.cap(1);
    const QString expression = argument(statement, 2);
    if (context.variantVars.contains(name))
        context.variantVars.insert(name, EvalVariantExpression(context, expression));
    else if (context.stringVars.contains(name))
        context.stringVars.insert(name, reference::EvalStringExpression(context, expression));
    else if (context.intVars.contains(name))
        context.intVars.insert(name, reference::EvalIntExpression(context, expression));
    else if (context.doubleVars.contains(name))
        context.doubleVars.insert(name, reference::EvalDoubleExpression(context, expression));
    else if (context.listVars.contains(name))
        context.listVars.insert(name, reference::EvalListExpression(context, expression));
    else {
        context.ReportLineError(statement.text + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

void increment(RunContext& context, const StatementMatch& statement) {
    const QString& text = statement.text;
    // The name as the interpreter takes it: of the increment forms first, else of the decrement forms.
    QString name;
    MatchStep(text, &name);
    if (context.intVars.contains(name)) {
        reference::EvalIntExpression(context, text);
    } else if (context.stringVars.contains(name)) {
        reference::EvalStringExpression(context, text);
    } else {
        context.ReportLineError(text + QStringLiteral(" ") + name + QStringLiteral(" 变量未定义"));
        context.endRunNow();
    }
}

void forHeader(RunContext& context, const StatementMatch& statement) {
    static const QRegularExpression declaration =
        CompileWholeTextPattern(R"(^int\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)");
    static const QRegularExpression assigned = CompileWholeTextPattern(R"(^([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)");
    const QStringList parts = statement.cap(1).split(QLatin1Char(';'));
    if (parts.size() != 3) {
        context.ReportLineError(statement.text + QStringLiteral(" for参数不正确"));
        return;
    }
    const QString init = parts[0].trimmed(), condition = parts[1].trimmed(), step = parts[2].trimmed();
    const QRegularExpressionMatch declared = declaration.match(init);
    if (!declared.hasMatch()) {
        context.ReportLineError(init + QStringLiteral(" 初始化不正确"));
        return;
    }
    const QString name = declared.captured(1).trimmed();
    // A part that fails ends the statement without a jump.
    const ArgumentCheck check(context);
    if (!context.intVars.contains(name)) {
        const int start = reference::EvalIntExpression(context, declared.captured(2).trimmed());
        if (check.failed()) return;
        context.intVars.insert(name, start);
    } else if (MatchValuePattern(ValuePattern::PostIncrement, step) ||
               MatchValuePattern(ValuePattern::PreIncrement, step) ||
               MatchValuePattern(ValuePattern::PostDecrement, step) ||
               MatchValuePattern(ValuePattern::PreDecrement, step)) {
        QString rest = step;
        rest.remove(QStringLiteral("++")).remove(QStringLiteral("--"));
        if (rest.trimmed() == name)
            reference::EvalIntExpression(context, step);
        else
            context.ReportLineError(init + QStringLiteral("变量需与") + step + QStringLiteral("一致"));
    } else if (const QRegularExpressionMatch m = assigned.match(step); m.hasMatch()) {
        if (m.captured(1).trimmed() == name)
            context.intVars.insert(name, reference::EvalIntExpression(context, m.captured(2).trimmed()));
        else
            context.ReportLineError(init + QStringLiteral("变量需与") + step + QStringLiteral("一致"));
    } else {
        context.ReportLineError(step + QStringLiteral("表达式不正确"));
    }
    if (check.failed()) return;
    const bool holds = reference::EvalCondition(context, condition);
    if (check.failed()) return;
    ContinueAfterFor(context, holds, name, step);
}

// The statements whose expressions the reference evaluates; nullptr for a form run as the interpreter runs it.
using Handler = void (*)(RunContext&, const StatementMatch&);
Handler referenceHandler(const StatementForm* form) {
    struct Row {
        const StatementForm* form;
        Handler handler;
    };
    static const Row rows[] = {
        {&kVarDeclaration,
         [](RunContext& c, const StatementMatch& s) {
             const QVariant value = EvalVariantExpression(c, argument(s, 2));
             c.variantVars.insert(s.cap(1), value);
         }},
        {&kStringDeclaration,
         [](RunContext& c, const StatementMatch& s) {
             const QString value = reference::EvalStringExpression(c, argument(s, 2));
             c.stringVars.insert(s.cap(1), value);
         }},
        {&kIntDeclaration,
         [](RunContext& c, const StatementMatch& s) {
             const int value = reference::EvalIntExpression(c, argument(s, 2));
             c.intVars.insert(s.cap(1), value);
         }},
        {&kDoubleDeclaration,
         [](RunContext& c, const StatementMatch& s) {
             const double value = reference::EvalDoubleExpression(c, argument(s, 2));
             c.doubleVars.insert(s.cap(1), value);
         }},
        {&kStrListDeclaration,
         [](RunContext& c, const StatementMatch& s) {
             const QStringList value = reference::EvalListExpression(c, argument(s, 2));
             c.listVars.insert(s.cap(1), value);
         }},
        {&kStrListAppend,
         [](RunContext& c, const StatementMatch& s) {
             QString name, text;
             if (!listArguments(c, s, "strlistappend", name, text)) return;
             const QString value = reference::EvalStringExpression(c, text);
             if (!listExists(c, name)) return;
             QStringList list = c.listVars.value(name);
             CheckListGrowth(list, value);
             list.append(value);
             c.listVars.insert(name, list);
         }},
        {&kStrListRemoveAt,
         [](RunContext& c, const StatementMatch& s) {
             QString name, text;
             if (!listArguments(c, s, "strlistremoveat", name, text)) return;
             const int index = reference::EvalIntExpression(c, text);
             if (!listExists(c, name)) return;
             QStringList list = c.listVars.value(name);
             if (index >= list.size())
                 c.ReportLineError(text + QStringLiteral(" 超出范围"));
             else if (index >= 0)
                 list.removeAt(index);
             c.listVars.insert(name, list);
         }},
        {&kStrListRemove,
         [](RunContext& c, const StatementMatch& s) {
             QString name, text;
             if (!listArguments(c, s, "strlistremove", name, text)) return;
             const QString value = reference::EvalStringExpression(c, text);
             if (!listExists(c, name)) return;
             QStringList list = c.listVars.value(name);
             list.removeOne(value);
             c.listVars.insert(name, list);
         }},
        {&kAssignment, assignment},
        {&kIncrementDecrement, increment},
        {&kPrintfStatement,
         [](RunContext& c, const StatementMatch& s) {
             c.emitter.printText(reference::EvalStringExpression(c, argument(s, 1)));
         }},
        {&kIfStatement,
         [](RunContext& c, const StatementMatch& s) {
             ContinueAfterIf(c, reference::EvalCondition(c, argument(s, 1)));
         }},
        {&kWhileStatement,
         [](RunContext& c, const StatementMatch& s) {
             ContinueAfterWhile(c, reference::EvalCondition(c, argument(s, 1)));
         }},
        {&kLoopStatement,
         [](RunContext& c, const StatementMatch& s) {
             if (LoopHasBlock(c, s)) EnterLoop(c, reference::EvalIntExpression(c, argument(s, 1)));
         }},
        {&kForStatement, forHeader},
    };
    for (const Row& row : rows)
        if (row.form == form) return row.handler;
    return nullptr;
}

} // namespace

void DispatchStatement(RunContext& context, const QString& text) {
    StatementMatch statement;
    const StatementForm* form = context.language.matchStatement(text, statement);
    if (!form) {
        ReportUnrecognisedStatement(context, text);
        return;
    }
    const Handler handler = referenceHandler(form) ? referenceHandler(form) : form->handler;
    if (!handler) {
        context.ReportLineError(NotBuiltMessage(text));
        return;
    }
    try {
        handler(context, statement);
    } catch (const std::bad_alloc&) {
        context.ReportLineError(text + QStringLiteral(" 内存不足"));
    }
}

void RunStatements(RunContext& context, const QStringList& statements, int stepLimit) {
    context.instructions.replace(statements);
    context.state = RunState{};
    context.csvResult.clear();
    for (const BraceError& error : CheckBraces(statements))
        context.ReportLineError(error.statementIndex, error.text);
    RunState& state = context.state;
    QString statement;
    while (context.running && context.instructions.at(state.currentStatement, statement)) {
        reference::DispatchStatement(context, StripLabel(statement));
        if (state.endRunNow) break;
        ++state.currentStatement;
        ++state.stepCount;
        if (stepLimit > 0 && state.stepCount >= stepLimit) {
            context.running = false;
            context.waitEnabled = false;
        }
    }
    context.state = RunState{};
    context.clearVariables();
    context.setInputAnswer(QString());
    context.endExtensions();
    context.running = false;
}

} // namespace reference
