#include "windowcommands.h"

#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

#include <QtGlobal>
#include <climits>

namespace {
int clampedSum(int a, int b) {
    // Added in 64 bits because int overflow is undefined: 2147483647 + 10 gives 2147483647.
    return static_cast<int>(qBound<qint64>(INT_MIN, qint64(a) + qint64(b), INT_MAX));
}
} // namespace

void HandleShowWindow(RunContext& context, const StatementMatch& statement) {
    const QString argumentText = statement.cap(1);
    const QStringList& arguments = SplitArguments(context, argumentText);
    if (arguments.size() != 1 && arguments.size() != 3) {
        context.ReportLineError(argumentText + QStringLiteral(" showwindow参数不正确"));
        return;
    }
    // Window classes and titles are UTF-8 on X11, whatever the local code page.
    const ArgumentCheck check(context);
    const QString name = EvalStringExpression(context, arguments[0].trimmed());
    const bool placePointer = arguments.size() == 3;
    const int x = placePointer ? EvalIntExpression(context, arguments[1].trimmed()) : 0;
    const int y = placePointer ? EvalIntExpression(context, arguments[2].trimmed()) : 0;
    if (check.failed()) return;
    platform::Windows& windows = context.desktop.windows();
    platform::WindowId window = 0;
    if (!DesktopReached(context, windows.findWindow(name.toStdString(), window), statement.text) || !window)
        return; // no such window: nothing happens
    if (!DesktopReached(context, windows.showWindow(window), statement.text) || !placePointer) return;
    int originX = 0, originY = 0;
    const platform::Result origin = windows.clientOrigin(window, originX, originY);
    if (!DesktopReached(context, origin, statement.text) || !origin.ok()) return;
    DesktopReached(context, context.desktop.input().movePointer(clampedSum(originX, x), clampedSum(originY, y)),
                   statement.text);
}

constexpr StatementForm kShowWindowStatement = StatementForm("showwindow")
                                                   .startsWith("showwindow(")
                                                   .pattern(R"(^showwindow\((.+)\)$)")
                                                   .handledBy(HandleShowWindow)
                                                   .colour(HighlightRun::Command, 6, "showwindow");
