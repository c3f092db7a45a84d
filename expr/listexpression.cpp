/*
 * Evaluates the right side of a string list in two steps: PlanList sorts the text into a kind, and
 * EvalListExpression produces the list from that plan. A text that fits no form stays Unknown and
 * is reported only when it is evaluated, with an empty list as the result.
 */
#include "listexpression.h"

#include "expr/termvalues.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

ListPlan PlanList(RunContext& context, const QString& text) {
    ListPlan plan;
    plan.text = text;
    if (text == QLatin1String("NULL")) {
        plan.kind = ListPlan::Kind::Empty;
    } else if (text.size() >= 2 && text.startsWith('{') && text.endsWith('}')) {
        // "^\{.*\}$": the elements are terms, not concatenations.
        plan.kind = ListPlan::Kind::Braces;
        // Drops the two braces: "{a,b}" has five characters, and mid(1, 3) leaves "a,b" to be
        // split.
        for (const QString& element : SplitArguments(text.mid(1, text.size() - 2)))
            plan.elements.push_back(MakeTermPlan(element, context.variables));
    } else if ((plan.function = context.language.matchFunction(text, InList, &plan.arguments))) {
        plan.kind = ListPlan::Kind::Function;
    }
    return plan;
}

QStringList EvalListExpression(RunContext& context, const ListPlan& plan) {
    switch (plan.kind) {
    case ListPlan::Kind::Empty:
        return QStringList();
    case ListPlan::Kind::Braces: {
        QStringList list;
        for (const TermPlan& element : plan.elements) {
            const QString value = StringValue(context, element);
            // Checked against the list as it stands before the value goes in.
            CheckListGrowth(list, value);
            list.append(value);
        }
        return list;
    }
    case ListPlan::Kind::Function:
        // A matched form may lack a list function; the call is then reported as an error and gives
        // an empty list.
        if (plan.function->list) return plan.function->list(context, plan.text, plan.arguments);
        context.ReportLineError(NotBuiltMessage(plan.text));
        return QStringList();
    case ListPlan::Kind::Unknown:
        break;
    }
    context.ReportLineError(plan.text);
    return QStringList();
}

QStringList EvalListExpression(RunContext& context, const QString& text) {
    return EvalListExpression(context, PlanList(context, text));
}
