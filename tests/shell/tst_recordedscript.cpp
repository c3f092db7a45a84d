// Recorded buttons and keys as script lines: clicks, double clicks and drags, keys and combinations in the
// language's names, repeats, pauses, and the keys the language cannot write.
#include "shell/recordedscript.h"

#include <QtTest>

namespace {

using platform::InputEvent;
using Kind = platform::InputEvent::Kind;
using platform::MouseButton;

// A compact way to write a recording: "D100 L 10 20" is a left press at (10, 20) at 100 ms; "U" the release;
// "K65" / "k65" a key press / release of that virtual-key code; R and M the right and middle buttons.
std::vector<InputEvent> events(const QString& text) {
    // Events keep the order in which they are written; nothing sorts them by time, so a row must
    // list them chronologically itself.
    std::vector<InputEvent> list;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        InputEvent event;
        const QChar kind = parts.at(0).at(0);
        // The digits after the letter are the time: "K10 0x42" is a press of code 0x42 at 10 ms.
        event.timeMs = parts.at(0).mid(1).toLongLong();
        if (kind == 'K' || kind == 'k') {
            event.kind = kind == 'K' ? Kind::KeyDown : Kind::KeyUp;
            // Base 0 lets the prefix decide, so 0x41 and 65 give the same key.
            event.virtualKey = parts.at(1).toInt(nullptr, 0);
        } else {
            // Any letter but K, k and D counts as a button release, and below any button but L and
            // R as the middle one. A button item needs all four words, since at() does not allow
            // an index past the end.
            event.kind = kind == 'D' ? Kind::ButtonDown : Kind::ButtonUp;
            const QString button = parts.at(1);
            event.button = button == "L" ? MouseButton::Left : button == "R" ? MouseButton::Right : MouseButton::Middle;
            event.x = parts.at(2).toInt();
            event.y = parts.at(3).toInt();
        }
        list.push_back(event);
    }
    return list;
}

} // namespace

// Table-driven: Qt Test calls lines() once for each row that lines_data() adds, so a new case
// needs only a new row.
class RecordedScriptTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("click moves first")
            << "D0 L 10 20; U10 L 10 20" << QStringList{"mouse(10,20)", "mouse(\"leftclick\")"};
        // The release is 2 right and 1 up of the press, and the press position is the one
        // expected.
        QTest::newRow("small jitter is still a click")
            << "D0 L 10 20; U10 L 12 19" << QStringList{"mouse(10,20)", "mouse(\"leftclick\")"};
        // The 440 ms from release to press lie between the two limits: too slow for a double click
        // (400), too short for an msleep (500).
        QTest::newRow("second click on the same spot skips the move")
            << "D0 L 10 20; U10 L 10 20; D450 L 10 20; U460 L 10 20"
            << QStringList{"mouse(10,20)", "mouse(\"leftclick\")", "mouse(\"leftclick\")"};
        QTest::newRow("quick second click is a double click")
            << "D0 L 10 20; U10 L 10 20; D100 L 10 20; U110 L 10 20"
            << QStringList{"mouse(10,20)", "mouse(\"leftdoubleclick\")"};
        // The double click uses up the first two clicks, so the third cannot pair with the second
        // although it follows just as quickly.
        QTest::newRow("a third quick click is a click of its own")
            << "D0 L 5 5; U10 L 5 5; D100 L 5 5; U110 L 5 5; D200 L 5 5; U210 L 5 5"
            << QStringList{"mouse(5,5)", "mouse(\"leftdoubleclick\")", "mouse(\"leftclick\")"};
        QTest::newRow("drag") << "D0 L 10 20; U200 L 110 70"
                              << QStringList{"mouse(10,20)", "mouse(\"leftdown\")", "mouse(110,70)",
                                             "mouse(\"leftup\")"};
        QTest::newRow("right click") << "D0 R 3 4; U10 R 3 4" << QStringList{"mouse(3,4)", "mouse(\"rightclick\")"};
        // The move is still expected; only the click turns into a script comment.
        QTest::newRow("middle button has no statement")
            << "D0 M 3 4; U10 M 3 4" << QStringList{"mouse(3,4)", "// 无法录制的鼠标中键"};
        QTest::newRow("letters") << "K0 0x41; k5 0x41; K10 0x42; k15 0x42"
                                 << QStringList{"keyboard(\"a\")", "keyboard(\"b\")"};
        QTest::newRow("repeats collapse")
            << "K0 0x41; k5 0x41; K10 0x41; k15 0x41; K20 0x41; k25 0x41" << QStringList{"keyboard(\"a*3\")"};
        // The first star is the key, the second the repeat mark.
        QTest::newRow("keypad star repeats in its own form")
            << "K0 0x6A; k5 0x6A; K10 0x6A; k15 0x6A" << QStringList{"keyboard(\"**2\")"};
        QTest::newRow("combination in press order, right-hand modifiers as plain ones")
            << "K0 0xA3; K5 0x10; K10 0x43; k15 0x43; k20 0x10; k25 0xA3" << QStringList{"keyboard(\"ctrl+shift+c\")"};
        // Ctrl stays down over both presses of V, yet the count applies to the whole combination.
        QTest::newRow("combination repeats")
            << "K0 0x11; K5 0x56; k6 0x56; K10 0x56; k11 0x56; k20 0x11" << QStringList{"keyboard(\"ctrl+v*2\")"};
        QTest::newRow("a lone modifier is a key press") << "K0 0x5B; k10 0x5B" << QStringList{"keyboard(\"lwin\")"};
        QTest::newRow("main-row digits and signs type as keypad keys")
            << "K0 0x35; k1 0x35; K2 0xBD; k3 0xBD; K4 0xBE; k5 0xBE"
            << QStringList{"keyboard(\"5\")", "keyboard(\"-\")", "keyboard(\".\")"};
        QTest::newRow("shared codes take the long name")
            << "K0 0x22; k1 0x22; K2 0x2E; k3 0x2E" << QStringList{"keyboard(\"pagedown\")", "keyboard(\"delete\")"};
        // An unknown code is shown in decimal: 0xFE becomes 254.
        QTest::newRow("a key without a name is noted as it is read")
            << "K0 0xBC; k1 0xBC; K2 0xDC; k3 0xDC; K4 0x7C; k5 0x7C; K6 0xFE; k7 0xFE"
            << QStringList{"// 无法录制的按键: 逗号 ,", "// 无法录制的按键: 反斜杠 \\", "// 无法录制的按键: F13",
                           "// 无法录制的按键: 未知按键(编号254)"};
        // A click cannot join a key combination, so the modifier is written as separate down and
        // up lines around it.
        QTest::newRow("modifier held over a click")
            << "K0 0x11; D10 L 1 2; U20 L 1 2; k30 0x11"
            << QStringList{"keyboarddown(\"ctrl\")", "mouse(1,2)", "mouse(\"leftclick\")", "keyboardup(\"ctrl\")"};
        // The gap from release to press is 1195 ms, but the expected line says 1200.
        QTest::newRow("long pause becomes msleep, breaking a repeat")
            << "K0 0x41; k5 0x41; K1200 0x41; k1205 0x41"
            << QStringList{"keyboard(\"a\")", "msleep(1200)", "keyboard(\"a\")"};
        // Release to press is 400 ms, under the threshold; press to press would be 800 and would
        // call for an msleep.
        QTest::newRow("pause measured from release to next press")
            << "D0 L 1 1; U400 L 1 1; K800 0x0D; k801 0x0D"
            << QStringList{"mouse(1,1)", "mouse(\"leftclick\")", "keyboard(\"enter\")"};
        QTest::newRow("pause over the threshold before a click")
            << "K0 0x0D; k1 0x0D; D900 L 1 1; U950 L 1 1"
            << QStringList{"keyboard(\"enter\")", "msleep(900)", "mouse(1,1)", "mouse(\"leftclick\")"};
        QTest::newRow("release without press is ignored") << "U0 L 1 1; k2 0x41" << QStringList{};
    }
    void lines() {
        QFETCH(QString, recording);
        QFETCH(QStringList, expected);
        // The rows' timings are chosen around these defaults, so changing them can alter the
        // expected lines.
        RecordingOptions options; // threshold 500 ms, double click 400 ms
        QCOMPARE(ScriptLinesFromEvents(events(recording), options), expected);
    }
};

QTEST_GUILESS_MAIN(RecordedScriptTest)
#include "tst_recordedscript.moc"
