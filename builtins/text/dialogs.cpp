#include "dialogs.h"

#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"

#include <functional>
#include <new>

namespace {

// Hands one request to the window and waits for its answer. The flag goes up before the request leaves,
// so the window's answer can never be overwritten by it; the window writes the answer, then clears the
// flag. False when a stop request ended the wait first. An answer longer than a text may be throws
// std::bad_alloc, which ends the statement with the memory message.
bool awaitAnswer(RunContext& context, const std::function<void()>& ask) {
    context.answerTooLong.store(false, std::memory_order_relaxed);
    context.dialogPending.store(true, std::memory_order_release);
    ask();
    const auto answered = [&context] { return !context.dialogPending.load(std::memory_order_acquire); };
    if (context.waitUntil(answered, -1) != WaitResult::Done) return false;
    if (context.answerTooLong.load(std::memory_order_relaxed)) throw std::bad_alloc();
    return true;
}

int MessageValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() != 3) {
        context.ReportLineError(term + QStringLiteral(" message需3个参数"));
        return 0;
    }
    const ArgumentCheck check(context);
    const QString text = EvalStringExpression(context, args[0]);
    const QString button0 = EvalStringExpression(context, args[1]);
    const QString button1 = EvalStringExpression(context, args[2]);
    if (check.failed()) return 0; // the run has ended: nobody would read the answer
    if (!awaitAnswer(context, [&] { context.emitter.message(text, button0, button1); })) return 1;
    return context.messageAnswer.load(std::memory_order_relaxed) == 0 ? 0 : 1;
}

QString InputValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    QString prompt;
    QString mode;
    if (args.size() == 1 || args.size() == 2) {
        const ArgumentCheck check(context);
        prompt = EvalStringExpression(context, args[0]);
        if (args.size() == 2) mode = EvalStringExpression(context, args[1]);
        if (check.failed()) return QString();
    } else {
        // The count is reported and the dialog still opens, with an empty prompt. The run has ended, so
        // only the answer or a stop request ends this wait.
        context.ReportLineError(term + QStringLiteral(" input需1-2个参数"));
        context.waitEnabled = true;
    }
    if (!awaitAnswer(context, [&] { context.emitter.input(prompt, mode); })) return QString();
    return context.inputAnswer();
}

} // namespace

// clang-format off
constexpr ValueFunctionForm kMessageFunction = ValueFunctionForm("message", R"(^message\((.*)\)$)", "message(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).colour(HighlightRun::NumberFunction, 6, "message")
    .asInteger(MessageValue).asDouble(DoubleFromInt<MessageValue>);
constexpr ValueFunctionForm kInputFunction = ValueFunctionForm("input", R"(^input\((.*)\)$)", "input(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 13, "input")
    .asText(InputValue);
// clang-format on
