#include "dispatch.h"

#include "exec/labels.h"
#include "expr/evaluatorcache.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"

#include <new>

void ReportUnrecognisedStatement(RunContext& context, const QString& text) {
    if (text.endsWith(QStringLiteral("；")))
        context.ReportLineError(text + QStringLiteral(" 必须以英文分号结尾"));
    else if (text.endsWith(QStringLiteral("）")))
        context.ReportLineError(text + QStringLiteral(" 必须使用英文括号"));
    else
        context.ReportLineError(text + QStringLiteral(" 不存在该指令模式"));
}

namespace {

void runForm(RunContext& context, const StatementForm* form, const StatementMatch& statement) {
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

} // namespace

void DispatchStatement(RunContext& context, const QString& text) {
    StatementMatch statement;
    const StatementForm* form = context.language.matchStatement(text, statement);
    runForm(context, form, statement);
}

bool ListDispatcher::fetch(RunContext& context, int index) {
    index_ = index;
    if (context.instructions.generation() != generation_) {
        list_ = context.instructions.snapshot(generation_);
        statements_.assign(static_cast<size_t>(list_.size()), Prepared());
    }
    return index >= 0 && index < list_.size();
}

void ListDispatcher::dispatch(RunContext& context) {
    Prepared& prepared = statements_[static_cast<size_t>(index_)];
    if (!prepared.ready) {
        prepared.form = context.language.matchStatement(StripLabel(list_[index_]), prepared.match);
        prepared.match.keepCaptures();
        prepared.ready = true;
    }
    runForm(context, prepared.form, prepared.match);
}

int ListDispatcher::preparedCount() const {
    int count = 0;
    for (const Prepared& prepared : statements_)
        count += prepared.ready;
    return count;
}
