#include "typetext.h"

#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

namespace {
constexpr int kPauseAfterMs = 50; // one pause for the whole text, as after a keyboard statement
}

void HandleTypeText(RunContext& context, const StatementMatch& statement) {
    const QStringList arguments = SplitArguments(context, statement.cap(1).trimmed());
    if (arguments.size() != 1) {
        context.ReportLineError(statement.text + QStringLiteral(" typetext需1个参数"));
        return;
    }
    const ArgumentCheck check(context);
    const QString text = EvalStringExpression(context, arguments.first());
    if (check.failed() || !context.running) return;
    const platform::Result typed = context.desktop.input().typeText(text.toStdString());
    if (!DesktopReached(context, typed, statement.text)) return;
    if (typed == platform::Status::Failed) {
        const QString reason = QString::fromStdString(typed.reason());
        context.ReportLineError(statement.text + QStringLiteral(" typetext无法输入") +
                                (reason.isEmpty() ? QString() : QStringLiteral("：") + reason));
        return;
    }
    context.pause(kPauseAfterMs);
}

constexpr StatementForm kTypeTextStatement = StatementForm("typetext")
                                                 .startsWith("typetext(")
                                                 .pattern(R"(^typetext\((.+)\)$)")
                                                 .handledBy(HandleTypeText)
                                                 .colour(HighlightRun::Command, 49, "typetext");
