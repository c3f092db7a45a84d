/*
 * Only NotAvailable is reported and gives false; every other status passes as true without a
 * message.
 */
#include "screenreach.h"

#include "runtime/runcontext.h"

bool ScreenGrabbed(RunContext& context, platform::Status status, const QString& text) {
    if (status != platform::Status::NotAvailable) return true;
    context.ReportLineError(text + QStringLiteral(" 无法截取屏幕：连不上图形桌面"));
    return false;
}
