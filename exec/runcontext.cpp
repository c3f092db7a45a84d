/*
 * Ends a run early by clearing the running flag, which the main loop checks before each statement,
 * and turns statement errors into HTML and back into plain text.
 */
#include "runcontext.h"

#include <chrono>
#include <thread>

RunContext::RunContext(platform::Platform& desktop, RunEmitter& emitter, const QMap<QString, int>& keyCodes)
    : desktop(desktop), emitter(emitter), keyCodes(keyCodes) {}

void RunContext::clearVariables() {
    stringVars.clear();
    intVars.clear();
    doubleVars.clear();
    variantVars.clear();
    listVars.clear();
}

void RunContext::ReportLineError(int statementIndex, const QString& text) {
    emitter.showDisposingFile(LineErrorHtml(statementIndex, text));
    ++lineErrorCount;
    running = false;
}

void RunContext::endRunNow() {
    // The main loop breaks on this flag before it advances currentStatement and stepCount;
    // clearing running alone would still count the statement.
    state.endRunNow = true;
    running = false;
}

void RunContext::pause(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
const QString kErrorOpen = QStringLiteral("<span style=\"color:red;\">第");
const QString kErrorMiddle = QStringLiteral("行有误：");
const QString kErrorClose = QStringLiteral("</span>");
} // namespace

QString LineErrorHtml(int statementIndex, const QString& text) {
    QString escaped = text;
    escaped.replace('<', QStringLiteral("&lt;"));
    // The index is 0-based and the shown number 1-based: index 4 reads as 5.
    return kErrorOpen + QString::number(statementIndex + 1) + kErrorMiddle + escaped + kErrorClose;
}

QString LineErrorPlainText(const QString& html) {
    QString text = html;
    const QString open = QStringLiteral("<span style=\"color:red;\">");
    // Only a complete wrapper is cut off; the number and wording inside it stay.
    if (text.startsWith(open) && text.endsWith(kErrorClose))
        text = text.mid(open.size(), text.size() - open.size() - kErrorClose.size());
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    return text;
}
