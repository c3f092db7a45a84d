/*
 * Turns a recorded list of input events into the lines of a script that replays them.
 * ScriptLinesFromEvents passes the events in order to one LineWriter, which writes nothing for a
 * modifier or a mouse button going down and decides what the action was once a key, a release or a
 * drag completes it. Pauses come from the gap between the end of one action and the start of the
 * next. The key tables at the end supply the names used in the script and the labels for keys it
 * cannot express.
 */
#include "recordedscript.h"

#include "builtins/desktop/keycodes.h"

#include <QHash>
#include <cstdlib>
#include <optional>

namespace {

using platform::InputEvent;
using platform::MouseButton;

// Left and right variants of the modifiers are the plain modifier keys of the language.
int plainVirtualKey(int virtualKey) {
    switch (virtualKey) {
    case 0xA0:
    case 0xA1:
        return 0x10;
    case 0xA2:
    case 0xA3:
        return 0x11;
    case 0xA4:
    case 0xA5:
        return 0x12;
    default:
        return virtualKey;
    }
}

// Expects a code already folded by plainVirtualKey: 0xA0 itself would not match, only 0x10. 0x5B
// and 0x5C are not folded, so both are listed.
bool isModifier(int virtualKey) {
    return virtualKey == 0x10 || virtualKey == 0x11 || virtualKey == 0x12 || virtualKey == 0x5B || virtualKey == 0x5C;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Builds the script one event at a time. Besides the lines it remembers just enough of the last
// action to turn repeated keys into a count and two clicks into a double click.
class LineWriter {
public:
    LineWriter(const RecordingOptions& options) : options_(options) {}

    void keyDown(const InputEvent& event) {
        const int code = plainVirtualKey(event.virtualKey);
        if (isModifier(code)) {
            // The check keeps a modifier that auto-repeats while held from appearing twice in a
            // combination.
            if (!held_.contains(code)) held_.append(code);
            return;
        }
        const QString name = KeyNameOfVirtualKey(code);
        if (name.isEmpty()) {
            pauseBefore(event.timeMs);
            addLine(QStringLiteral("// 无法录制的按键: %1").arg(KeyCapOfVirtualKey(code)));
            lastEnd_ = event.timeMs;
            return;
        }
        QStringList parts;
        for (int modifier : held_)
            parts << KeyNameOfVirtualKey(modifier);
        parts << name;
        // Marks the held modifiers as part of a combination, so that their release writes no key
        // press of its own.
        if (!held_.isEmpty()) modifiersUsed_ = true;
        const QString spec = parts.join(QLatin1Char('+'));
        const bool paused = pauseBefore(event.timeMs);
        // A repeat rewrites the last line instead of adding one: three quick presses of a give
        // keyboard("a*3"). A written pause or any other line in between starts a new count.
        if (!paused && !lines_.isEmpty() && lastKeySpec_ == spec && lastLineIsKey_ && repeatable(spec)) {
            ++lastKeyCount_;
            lines_.last() = keyboardLine(spec, lastKeyCount_);
        } else {
            addLine(keyboardLine(spec, 1));
            // Set after addLine, which clears the flag that allows merging.
            lastKeySpec_ = spec;
            lastKeyCount_ = 1;
            lastLineIsKey_ = true;
        }
        lastEnd_ = event.timeMs;
    }

    void keyUp(const InputEvent& event) {
        const int code = plainVirtualKey(event.virtualKey);
        if (!isModifier(code) || !held_.contains(code)) return;
        held_.removeAll(code);
        // A modifier pressed and released on its own is a key press of its own (the window key, a lone Alt).
        if (!modifiersUsed_) {
            pauseBefore(event.timeMs);
            addLine(keyboardLine(KeyNameOfVirtualKey(code), 1));
            lastEnd_ = event.timeMs;
        }
        // The mark lasts until the last modifier is up, so after a combination with two modifiers
        // neither release writes a line.
        if (held_.isEmpty()) modifiersUsed_ = false;
    }

    void buttonDown(const InputEvent& event) {
        // One button is followed at a time: a second one pressed meanwhile is ignored, and its
        // release fails the button test in buttonUp.
        if (!down_) down_ = event;
    }

    void buttonUp(const InputEvent& event) {
        if (!down_ || down_->button != event.button) return;
        // Copied before the reset, which destroys the stored event.
        const InputEvent down = *down_;
        down_.reset();
        // Each axis is tested separately: with a slack of 4, a release 3 across and 4 down is
        // still a click, while 5 on either axis makes a left press a drag.
        const bool inPlace = std::abs(event.x - down.x) <= options_.clickSlackPixels &&
                             std::abs(event.y - down.y) <= options_.clickSlackPixels;
        // The second click counts only if the first one's line is still the last, the press is at
        // the same pixel, and the time from the first release to this press is within the limit.
        // That line then becomes the double click; clearing the index makes a third quick click
        // start afresh.
        if (down.button == MouseButton::Left && inPlace && lastClickLine_ >= 0 && lastClickLine_ == lines_.size() - 1 &&
            down.x == lastClickX_ && down.y == lastClickY_ && lastEnd_ &&
            down.timeMs - *lastEnd_ <= options_.doubleClickMs) {
            lines_[lastClickLine_] = mouseAction(QStringLiteral("leftdoubleclick"));
            lastClickLine_ = -1;
            lastEnd_ = event.timeMs;
            return;
        }
        // Measured to the press, so the time the button was held is not written as a pause.
        pauseBefore(down.timeMs);
        if (!held_.isEmpty()) modifiersUsed_ = true;
        // The mouse lines carry no modifiers, so the held ones are pressed before the action and
        // released again after it.
        for (int modifier : held_)
            addLine(QStringLiteral("keyboarddown(%1)").arg(quoted(KeyNameOfVirtualKey(modifier))));
        moveTo(down.x, down.y);
        if (down.button == MouseButton::Middle) {
            addLine(QStringLiteral("// 无法录制的鼠标中键"));
        } else if (down.button == MouseButton::Right) {
            addLine(mouseAction(QStringLiteral("rightclick")));
        } else if (inPlace) {
            addLine(mouseAction(QStringLiteral("leftclick")));
            // Only a plain click can become a double click; with modifiers, the keyboardup lines
            // below would end up last anyway.
            if (held_.isEmpty()) {
                lastClickLine_ = lines_.size() - 1;
                lastClickX_ = down.x;
                lastClickY_ = down.y;
            }
        } else {
            addLine(mouseAction(QStringLiteral("leftdown")));
            moveTo(event.x, event.y);
            addLine(mouseAction(QStringLiteral("leftup")));
        }
        for (int modifier : held_)
            addLine(QStringLiteral("keyboardup(%1)").arg(quoted(KeyNameOfVirtualKey(modifier))));
        lastEnd_ = event.timeMs;
    }

    QStringList lines() const { return lines_; }

private:
    static QString keyboardLine(const QString& spec, int count) {
        if (count == 1) return QStringLiteral("keyboard(%1)").arg(quoted(spec));
        return QStringLiteral("keyboard(%1)").arg(quoted(spec + QLatin1Char('*') + QString::number(count)));
    }
    // "a*3" and "**3" repeat a key; a combination holding the keypad "*" cannot be told apart from a count.
    static bool repeatable(const QString& spec) { return spec == QLatin1String("*") || !spec.contains('*'); }
    static QString mouseAction(const QString& action) { return QStringLiteral("mouse(%1)").arg(quoted(action)); }

    // Skips the move when the script has already put the pointer there, as in repeated clicks on
    // one spot. The first move is always written, since the starting position is unknown.
    void moveTo(int x, int y) {
        if (pointerKnown_ && x == pointerX_ && y == pointerY_) return;
        addLine(QStringLiteral("mouse(%1,%2)").arg(x).arg(y));
        pointerKnown_ = true;
        pointerX_ = x;
        pointerY_ = y;
    }

    // Writes the pause since the last action when it is longer than the threshold; true when it did.
    bool pauseBefore(std::int64_t startMs) {
        // Nothing has been written before the first action, so the script does not begin with a
        // wait.
        if (!lastEnd_) return false;
        const std::int64_t gap = startMs - *lastEnd_;
        // A gap equal to the threshold is dropped: with 500, a gap of 500 writes nothing and 501
        // writes msleep(501).
        if (gap <= options_.pauseThresholdMs) return false;
        addLine(QStringLiteral("msleep(%1)").arg(gap));
        return true;
    }

    // Every new line comes through here and ends both kinds of merging; a caller that wants its
    // line to be mergeable sets the state again afterwards.
    void addLine(const QString& line) {
        lines_.append(line);
        lastLineIsKey_ = false;
        lastClickLine_ = -1;
    }

    // A reference, so the options must outlive the writer.
    const RecordingOptions& options_;
    QStringList lines_;
    QList<int> held_; // modifiers down, in the order pressed
    bool modifiersUsed_ = false;
    std::optional<InputEvent> down_;
    // Time at which the last written action ended; empty until there is one. Pressing a modifier
    // does not change it.
    std::optional<std::int64_t> lastEnd_;
    QString lastKeySpec_;
    int lastKeyCount_ = 0;
    bool lastLineIsKey_ = false;
    int lastClickLine_ = -1;
    int lastClickX_ = 0;
    int lastClickY_ = 0;
    // Where the script has moved the pointer, not where the user's pointer was: drift within a
    // click is not recorded.
    bool pointerKnown_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

} // namespace

// Returns an empty string for a key without a name in the language, which keyDown turns into a
// comment line. The table is built once; among names of equal length the first in key order stays.
QString KeyNameOfVirtualKey(int virtualKey) {
    // Several names share a code: the long ones are written.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> byCode;
        const QMap<QString, int>& codes = KeyCodes();
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            if (!byCode.contains(it.value()) || it.key().size() > byCode.value(it.value()).size())
                byCode.insert(it.value(), it.key());
        return byCode;
    }();
    // The digit row shares the names of the keypad: 0x35 becomes 0x65. The next three lines do the
    // same for single keys.
    if (virtualKey >= 0x30 && virtualKey <= 0x39) virtualKey += 0x60 - 0x30;
    if (virtualKey == 0xBD) virtualKey = 0x6D;
    if (virtualKey == 0xBE) virtualKey = 0x6E;
    if (virtualKey == 0xBF) virtualKey = 0x6F;
    return names.value(plainVirtualKey(virtualKey));
}

QString KeyCapOfVirtualKey(int virtualKey) {
    static const QHash<int, QString> caps = {
        {0x0C, QStringLiteral("Clear")},        {0x13, QStringLiteral("Pause")},
        {0x2C, QStringLiteral("PrintScreen")},  {0x5F, QStringLiteral("睡眠键")},
        {0x6C, QStringLiteral("小键盘分隔键")}, {0x91, QStringLiteral("ScrollLock")},
        {0xAD, QStringLiteral("静音键")},       {0xAE, QStringLiteral("音量减键")},
        {0xAF, QStringLiteral("音量加键")},     {0xB0, QStringLiteral("下一曲键")},
        {0xB1, QStringLiteral("上一曲键")},     {0xB2, QStringLiteral("停止播放键")},
        {0xB3, QStringLiteral("播放/暂停键")},  {0xBA, QStringLiteral("分号 ;")},
        {0xBC, QStringLiteral("逗号 ,")},       {0xC0, QStringLiteral("反引号 `")},
        {0xDB, QStringLiteral("左方括号 [")},   {0xDC, QStringLiteral("反斜杠 \\")},
        {0xDD, QStringLiteral("右方括号 ]")},   {0xDE, QStringLiteral("单引号 '")},
        {0xE2, QStringLiteral("尖括号键 <>")},
    };
    // The range covers F13 to F24: 0x87 - 0x7C + 13 = 24.
    if (virtualKey >= 0x7C && virtualKey <= 0x87) return QStringLiteral("F%1").arg(virtualKey - 0x7C + 13);
    const QString cap = caps.value(virtualKey);
    // A key the table does not know (an extra key of some keyboard) by its number, which tells keys apart.
    return cap.isEmpty() ? QStringLiteral("未知按键(编号%1)").arg(virtualKey) : cap;
}

// Events must be in time order, as pauses are plain differences of their times. A button or
// modifier still down at the end leaves no line of its own, and no events give an empty list.
QStringList ScriptLinesFromEvents(const std::vector<platform::InputEvent>& events, const RecordingOptions& options) {
    LineWriter writer(options);
    for (const InputEvent& event : events) {
        switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            writer.keyDown(event);
            break;
        case InputEvent::Kind::KeyUp:
            writer.keyUp(event);
            break;
        case InputEvent::Kind::ButtonDown:
            writer.buttonDown(event);
            break;
        case InputEvent::Kind::ButtonUp:
            writer.buttonUp(event);
            break;
        }
    }
    return writer.lines();
}
