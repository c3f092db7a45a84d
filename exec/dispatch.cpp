#include "dispatch.h"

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

void DispatchStatement(RunContext& context, const QString& text) {
    StatementMatch statement;
    const StatementForm* form = context.language.matchStatement(text, statement);
    if (!form) {
        ReportUnrecognisedStatement(context, text);
        return;
    }
    if (!form->handler) {
        context.ReportLineError(NotBuiltMessage(text));
        return;
    }
    try {
        form->handler(context, statement);
    } catch (const std::bad_alloc&) {
        // A text or list that outgrows memory ends the run; the program and its window go on.
        context.ReportLineError(text + QStringLiteral(" 内存不足"));
    }
}
