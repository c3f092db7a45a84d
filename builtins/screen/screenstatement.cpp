/*
 * Turns an unavailable desktop into a line error, and notices failed arguments by comparing line
 * error counts.
 */
#include "screenstatement.h"

#include "runtime/runcontext.h"

bool ScreenGrabbed(RunContext& context, platform::Status status, const QString& text) {
    if (status != platform::Status::NotAvailable) return true;
    context.ReportLineError(text + QStringLiteral(" 无法截取屏幕：连不上图形桌面"));
    return false;
}

// Create it before the first evaluation; errors counted earlier are ignored.
ArgumentCheck::ArgumentCheck(const RunContext& context) : context_(context), errorsBefore_(context.lineErrorCount) {}

// A stop request also counts as failure, even without new errors.
bool ArgumentCheck::failed() const {
    return context_.lineErrorCount > errorsBefore_ || context_.stopRequested();
}
