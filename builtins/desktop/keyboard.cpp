#include "keyboard.h"

#include "builtins/desktop/keycodes.h"
#include "expr/stringexpression.h"
#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

#include <QRegularExpression>

namespace {

enum class KeyMode { PressAndRelease, PressOnly, ReleaseOnly }; // the row's patterns, in this order

constexpr int kPauseAfterMs = 50;

QString unknownKeyText(const QString& statement) {
    return statement + QStringLiteral("(按键无法识别)");
}

// One keyboard statement in progress: sends the keys and knows why it has to stop.
class KeyboardRun {
public:
    KeyboardRun(RunContext& context, const QString& statement, KeyMode mode)
        : context_(context), statement_(statement), mode_(mode) {}

    void single(const QString& name, int repeat) {
        for (int i = 0; i < repeat && mayGoOn(); ++i) {
            const auto code = KeyCodes().constFind(name);
            if (code == KeyCodes().constEnd()) {
                reportUnknown();
                return;
            }
            if (presses() && !send(*code, true)) return;
            if (releases() && !send(*code, false)) return;
            context_.pause(kPauseAfterMs);
        }
    }

    void combination(const QStringList& names, int repeat) {
        for (int i = 0; i < repeat && mayGoOn(); ++i) {
            if (presses())
                for (const QString& name : names) {
                    const auto code = KeyCodes().constFind(name);
                    if (code == KeyCodes().constEnd()) {
                        reportUnknown(); // ends the presses of this repetition only
                        break;
                    }
                    if (!send(*code, true)) return;
                }
            // Released in the order written, not reversed; unknown names are skipped.
            if (releases())
                for (const QString& name : names) {
                    const auto code = KeyCodes().constFind(name);
                    if (code != KeyCodes().constEnd() && !send(*code, false)) return;
                }
            context_.pause(kPauseAfterMs);
        }
    }

private:
    bool presses() const { return mode_ != KeyMode::ReleaseOnly; }
    bool releases() const { return mode_ != KeyMode::PressOnly; }

    void reportUnknown() {
        context_.ReportLineError(unknownKeyText(statement_));
        reportedError_ = true;
    }

    // After a key it cannot send the statement still finishes its repetitions, so that no key stays down; a
    // stop request (which also clears waitEnabled) ends them, so that a repeat of a million can be stopped.
    bool mayGoOn() const { return context_.waitEnabled && (context_.running || reportedError_); }

    bool send(int code, bool down) {
        const platform::Result sent = context_.desktop.input().key(code, down);
        if (!DesktopReached(context_, sent, statement_)) return false;
        if (sent == platform::Status::Failed) { // no key of this keyboard layout carries it
            context_.ReportLineError(unknownKeyText(statement_));
            reportedError_ = true;
        }
        return true;
    }

    RunContext& context_;
    const QString& statement_;
    KeyMode mode_;
    bool reportedError_ = false;
};

} // namespace

KeyChord SplitKeyChord(const QString& lowered) {
    const QStringList parts = lowered.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    if (parts.size() == 2) return {parts[0], parts[1]};
    static const QRegularExpression repeatedStar(QStringLiteral(R"(\A\*\*(\d+)\z)"));
    const QRegularExpressionMatch star = repeatedStar.match(lowered);
    if (star.hasMatch()) // "**3": the keypad "*" three times
        return {QStringLiteral("*"), star.captured(1)};
    return {lowered, QString()};
}

void HandleKeyboard(RunContext& context, const StatementMatch& statement) {
    const KeyMode mode = static_cast<KeyMode>(statement.patternIndex);
    const ArgumentCheck check(context);
    const QString specification = EvalStringExpression(context, statement.cap(1).trimmed()).toLower();
    const KeyChord split = SplitKeyChord(specification);
    const int repeat =
        split.repeatText.isNull() ? 1 : EvalStringExpression(context, split.repeatText).trimmed().toInt();
    if (check.failed() || repeat < 1 || !context.running) return;
    context.waitEnabled = true;
    KeyboardRun run(context, statement.text, mode);
    const QStringList names = split.keys.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (names.size() < 2)
        run.single(split.keys, repeat);
    else
        run.combination(names, repeat);
}

// clang-format off
constexpr StatementForm kKeyboardStatement = StatementForm("keyboard").startsWith("keyboard")
    .pattern(R"(^keyboard\((.+)\)$)").pattern(R"(^keyboarddown\((.+)\)$)").pattern(R"(^keyboardup\((.+)\)$)")
    .handledBy(HandleKeyboard)
    .colour(HighlightRun::Command, 23, "keyboard").colour(HighlightRun::Command, 24, "keyboarddown")
    .colour(HighlightRun::Command, 25, "keyboardup");
// clang-format on
