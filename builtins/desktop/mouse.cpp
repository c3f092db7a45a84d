/*
 * Moves the pointer or sends button events for the mouse statement. The handler first tests the
 * unevaluated argument for two texts around a comma; if they are there, both are evaluated as
 * integers and the pointer moves. Otherwise the argument is evaluated as a string and looked up
 * among the named actions, whose events are sent in order. Both ways end with a short pause once
 * the desktop has been reached.
 */
#include "mouse.h"

#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

#include <QRegularExpression>
#include <vector>

namespace {

using platform::MouseButton;

struct ButtonEvent {
    MouseButton button;
    bool down;
};

// One action: its button events, and whether the double click's 200 ms pause comes after the first two.
struct MouseAction {
    const char* name;
    std::vector<ButtonEvent> events;
};

const std::vector<MouseAction>& mouseActions() {
    static const std::vector<MouseAction> actions = {
        {"leftclick", {{MouseButton::Left, true}, {MouseButton::Left, false}}},
        {"leftdoubleclick",
         {{MouseButton::Left, true},
          {MouseButton::Left, false},
          {MouseButton::Left, true},
          {MouseButton::Left, false}}},
        {"leftdown", {{MouseButton::Left, true}}},
        {"leftup", {{MouseButton::Left, false}}},
        {"rightclick", {{MouseButton::Right, true}, {MouseButton::Right, false}}},
    };
    return actions;
}

constexpr int kPauseAfterMs = 50;
constexpr int kDoubleClickGapMs = 200;

// Two texts without blanks around a comma: "x+1,y" is a move, "x + 1, y" is not.
const QRegularExpression& coordinatesPattern() {
    // The first part is greedy: in a text without blanks the cut falls at the last comma, so
    // "f(1,2),3" gives "f(1,2)" and "3".
    static const QRegularExpression pattern(QStringLiteral(R"(\A([^\s]+)\s*,\s*([^\s]+)\z)"));
    return pattern;
}

void performAction(RunContext& context, const MouseAction& action, const QString& statement) {
    for (size_t i = 0; i < action.events.size(); ++i) {
        // Index 2 exists only for leftdoubleclick: down, up, 200 ms, down, up, then the 50 ms
        // pause. An action added with more than two events would get this gap as well.
        if (i == 2) // the second click of a double click
            context.pause(kDoubleClickGapMs);
        const ButtonEvent& event = action.events[i];
        // When the desktop is not reached, the remaining events and the closing pause are dropped,
        // so the error is reported once.
        if (!DesktopReached(context, context.desktop.input().mouseButton(event.button, event.down), statement)) return;
    }
    context.pause(kPauseAfterMs);
}

} // namespace

void HandleMouse(RunContext& context, const StatementMatch& statement) {
    const QString argument = statement.cap(1).trimmed();
    const QRegularExpressionMatch move = coordinatesPattern().match(argument);
    const ArgumentCheck check(context);
    if (move.hasMatch()) {
        const int x = EvalIntExpression(context, move.captured(1));
        const int y = EvalIntExpression(context, move.captured(2));
        // Both coordinates are evaluated before this test, so the pointer never moves on half a
        // result.
        if (check.failed()) return;
        if (DesktopReached(context, context.desktop.input().movePointer(x, y), statement.text))
            context.pause(kPauseAfterMs);
        return;
    }
    const QString value = EvalStringExpression(context, argument);
    // The names are compared exactly, including case.
    for (const MouseAction& action : mouseActions())
        if (value == QLatin1String(action.name)) {
            if (!check.failed()) performAction(context, action, statement.text);
            return;
        }
    // A full-width comma after the first character earns the hint to use the English comma; other
    // unknown values get the general message.
    if (value.indexOf(QStringLiteral("，")) > 0)
        context.ReportLineError(statement.text + QStringLiteral(" 必须以英文逗号分隔参数"));
    else
        context.ReportLineError(statement.text + QStringLiteral(" mouse参数不正确"));
}

constexpr StatementForm kMouseStatement = StatementForm("mouse")
                                              .startsWith("mouse(")
                                              .pattern(R"(^mouse\((.+)\)$)")
                                              .handledBy(HandleMouse)
                                              .colour(HighlightRun::Command, 22, "mouse");
