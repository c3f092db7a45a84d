#include "desktopreach.h"

#include "runtime/runcontext.h"

bool DesktopReached(RunContext& context, const platform::Result& result, const QString& text) {
    if (result != platform::Status::NotAvailable) return true;
    // A desktop that was still asking its user when the run was stopped has nothing to report.
    if (context.stopRequested()) return false;
    context.ReportLineError(text + QLatin1Char(' ') + QString::fromStdString(result.reason()));
    return false;
}
