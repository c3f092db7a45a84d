#include "dispatch.h"

#include "exec/labels.h"
#include "expr/evaluatorcache.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"

#include <new>

// Only the last character picks the hint: "msleep(5）" ends in a full-width bracket and gets the
// bracket message.
void ReportUnrecognisedStatement(RunContext& context, const QString& text) {
    if (text.endsWith(QStringLiteral("；")))
        context.ReportLineError(text + QStringLiteral(" 必须以英文分号结尾"));
    else if (text.endsWith(QStringLiteral("）")))
        context.ReportLineError(text + QStringLiteral(" 必须使用英文括号"));
    else
        context.ReportLineError(text + QStringLiteral(" 不存在该指令模式"));
}

void RunStatementForm(RunContext& context, const StatementForm* form, const StatementMatch& statement) {
    // Between statements nothing the evaluators kept is in use: the time to bound their cache.
    TrimEvaluatorCache(context);
    if (!form) {
        ReportUnrecognisedStatement(context, statement.text);
        return;
    }
    if (!form->handler) {
        context.ReportLineError(NotBuiltMessage(statement.text));
        return;
    }
    try {
        form->handler(context, statement);
    } catch (const std::bad_alloc&) {
        // A text or list that outgrows memory ends the run; the program and its window go on.
        context.ReportLineError(statement.text + QStringLiteral(" 内存不足"));
    }
}

void DispatchStatement(RunContext& context, const QString& text) {
    StatementMatch statement;
    const StatementForm* form = context.language.matchStatement(text, statement);
    RunStatementForm(context, form, statement);
}

void ListDispatcher::takeList(RunContext& context) {
    list_ = context.instructions.snapshot(generation_);
    statements_.assign(static_cast<size_t>(list_.size()), Prepared());
}

void ListDispatcher::prepare(RunContext& context, Prepared& prepared) {
    prepared.form = context.language.matchStatement(StripLabel(list_[index_]), prepared.match);
    prepared.match.keepCaptures();
    prepared.ready = true;
}

int ListDispatcher::preparedCount() const {
    int count = 0;
    for (const Prepared& prepared : statements_)
        count += prepared.ready;
    return count;
}
