#include "specialvariables.h"

#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

#include <atomic>
#include <memory>

namespace {

// The run counts statements from 0 and the script from 1: currentStatement 0 reads as "1".
QString StatementNumberText(RunContext& context, const QString&, const QString&) {
    return QString::number(context.state.currentStatement + 1, 10);
}
int StatementNumber(RunContext& context, const QString&, const QString&) {
    return context.state.currentStatement + 1;
}

QString InputText(RunContext& context, const QString&, const QString&) {
    return context.inputAnswer();
}

// The clipboard is not thread-safe: the emitter reads it on its own thread while the run waits. A stop
// request ends the wait; the late text then goes nowhere.
QString ClipboardText(RunContext& context, const QString& term, const QString&) {
    // A desktop clipboard of the platform's own is read here, on the script thread; it says when it cannot be.
    platform::Clipboard& desktopClipboard = context.desktop.clipboard();
    if (!desktopClipboard.throughToolkit()) {
        std::string text;
        return DesktopReached(context, desktopClipboard.clipboardText(text), term) ? QString::fromStdString(text)
                                                                                   : QString();
    }
    struct Reading {
        std::atomic<bool> done{false};
        QString text;
    };
    const auto reading = std::make_shared<Reading>();
    context.emitter.readClipboard([reading](const QString& text) {
        reading->text = text;
        reading->done.store(true, std::memory_order_release);
    });
    const auto arrived = [&reading] { return reading->done.load(std::memory_order_acquire); };
    return context.waitUntil(arrived, -1) == WaitResult::Done ? reading->text : QString();
}
// Numeric contexts trim the text before they convert it.
int ClipboardNumber(RunContext& context, const QString& term, const QString& arguments) {
    return ClipboardText(context, term, arguments).trimmed().toInt(nullptr, 10);
}
double ClipboardDouble(RunContext& context, const QString& term, const QString& arguments) {
    return ClipboardText(context, term, arguments).trimmed().toDouble();
}

// The pointer position in screen pixels; where the desktop cannot tell, a line error and 0,0.
void pointer(RunContext& context, const QString& term, int& x, int& y) {
    x = y = 0;
    if (!DesktopReached(context, context.desktop.pointer().pointerPosition(x, y), term)) x = y = 0;
}
QString MouseText(RunContext& context, const QString& term, const QString&) {
    int x, y;
    pointer(context, term, x, y);
    return QString::number(x, 10) + QLatin1Char(',') + QString::number(y, 10);
}
int MouseX(RunContext& context, const QString& term, const QString&) {
    int x, y;
    pointer(context, term, x, y);
    return x;
}
int MouseY(RunContext& context, const QString& term, const QString&) {
    int x, y;
    pointer(context, term, x, y);
    return y;
}
QString MouseXText(RunContext& context, const QString& term, const QString& arguments) {
    return QString::number(MouseX(context, term, arguments), 10);
}
QString MouseYText(RunContext& context, const QString& term, const QString& arguments) {
    return QString::number(MouseY(context, term, arguments), 10);
}

QString CsvResultText(RunContext& context, const QString&, const QString&) {
    return context.csvResult;
}

} // namespace

// clang-format off
constexpr SpecialVariable kStatementNumberVariable = SpecialVariable("var_icnt").servesIn(InText | InInteger | InDouble).colour(1)
    .asText(StatementNumberText).asInteger(StatementNumber).asDouble(DoubleFromInt<StatementNumber>);
constexpr SpecialVariable kInputVariable = SpecialVariable("var_input").servesIn(InText).colour(3).asText(InputText);
// The double reader is its own, not built on the integer one, so that a copied 2.5 keeps its
// fraction.
constexpr SpecialVariable kClipboardVariable = SpecialVariable("var_clipboard").servesIn(InText | InInteger | InDouble).colour(4)
    .asText(ClipboardText).asInteger(ClipboardNumber).asDouble(ClipboardDouble);
constexpr SpecialVariable kMouseVariable = SpecialVariable("var_mouse").servesIn(InText).colour(5).asText(MouseText);
constexpr SpecialVariable kMouseXVariable = SpecialVariable("var_mousex").servesIn(InText | InInteger | InDouble).colour(6)
    .asText(MouseXText).asInteger(MouseX).asDouble(DoubleFromInt<MouseX>);
constexpr SpecialVariable kMouseYVariable = SpecialVariable("var_mousey").servesIn(InText | InInteger | InDouble).colour(7)
    .asText(MouseYText).asInteger(MouseY).asDouble(DoubleFromInt<MouseY>);
constexpr SpecialVariable kCsvResultVariable = SpecialVariable("var_csvresult").servesIn(InText).colour(2)
    .asText(CsvResultText);
// clang-format on
