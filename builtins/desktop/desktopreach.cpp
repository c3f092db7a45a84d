/*
 * Treats NotAvailable alone as an unreached desktop and reports it; any other status, Failed
 * included, counts as reached.
 */
#include "desktopreach.h"

#include "runtime/runcontext.h"

const char* const kNoDesktopText = " 无法连接到图形桌面(X 服务器)";

bool DesktopReached(RunContext& context, platform::Status status, const QString& statement) {
    if (status != platform::Status::NotAvailable) return true;
    context.ReportLineError(statement + QString::fromUtf8(kNoDesktopText));
    return false;
}
