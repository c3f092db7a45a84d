#include "desktopreach.h"

#include "runtime/runcontext.h"

bool DesktopReached(RunContext& context, const platform::Result& result, const QString& text) {
    if (result != platform::Status::NotAvailable) return true;
    context.ReportLineError(text + QLatin1Char(' ') + QString::fromStdString(result.reason()));
    return false;
}
