// Typing into a 40 000-byte script (or one of the bytes given as the first argument) in the main window's
// editor: time per keystroke until the line is re-coloured, the history recorded and the events handled, over
// 1 000 keystrokes (a comment typed into a line: its first "//" changes the colours of every line after it);
// memory the history holds after them.
// The reference is the whole-text rebuild (all rules over the text, setHtml, a toHtml snapshot) timed in
// the same process. Run with a display (or QT_QPA_PLATFORM=offscreen).
#include "bench/benchhome.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/startupvalues.h"
#include "shell/editorcontroller.h"
#include "shell/highlighting.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString scriptOf(int bytes) {
    const QStringList lines = {
        QStringLiteral("int count = 0 // counter"),
        QStringLiteral("if(count < 10 && strlen(name) > 2)"),
        QStringLiteral("{"),
        QStringLiteral("    printf(\"value: \" + strmid(name, 1, 2) + \" at http://example.com\")"),
        QStringLiteral("    mouse(100,200); mouse(\"leftclick\"); msleep(50)"),
        QStringLiteral("    /* a note"),
        QStringLiteral("       over two lines */ keyboard(\"ctrl\",\"c\")"),
        QStringLiteral("}"),
        QStringLiteral("else"),
        QStringLiteral("    goto end;"),
        QStringLiteral("string s = input(\"name?\") + var_clipboard"),
    };
    QString text;
    for (int i = 0; text.toUtf8().size() < bytes; ++i)
        text += lines.at(i % lines.size()) + QLatin1Char('\n');
    return text;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * (values.size() - 1))];
}

// A character typed, or with "\r" the Enter key.
void typeCharacter(QWidget* editor, QChar c) {
    const int key = c == QLatin1Char('\r') ? Qt::Key_Return : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(editor, &release);
}

// The whole-text rebuild that every keystroke would otherwise cost.
double rebuildMilliseconds(const QString& text) {
    QTextEdit editor;
    QElapsedTimer timer;
    timer.start();
    QString t = EscapeScriptText(text);
    ApplyColouringRules(t);
    // Replaced only after the colouring, so the rules still see real line breaks.
    t.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    editor.setHtml(QStringLiteral("<html><body><p>") + t + QStringLiteral("</p></body></html>"));
    const QString snapshot = editor.toHtml();
    // The zero product adds nothing to the time; it only makes the snapshot part of the result.
    return timer.nsecsElapsed() / 1e6 + 0 * snapshot.size();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    UseTemporaryProgramDirectory(home);
    platform::fake::FakePlatform desktop;
    MainWindow window(desktop);
    QTextEdit* editor = window.editor();

    const int bytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 40000;
    const QString script = scriptOf(bytes);
    window.editorController().HighlightInstructions(editor, script);
    window.editorController().history().reset(script);
    QCoreApplication::processEvents();
    QTextCursor cursor(editor->document());
    cursor.setPosition(script.size() / 2);
    editor->setTextCursor(cursor);

    const QString typed = QStringLiteral("printf(\"x\") // ");
    std::vector<double> keystrokes;
    QElapsedTimer timer;
    for (int i = 0; i < 1000; ++i) {
        timer.start();
        typeCharacter(editor, typed.at(i % typed.size()));
        QCoreApplication::processEvents();
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::vector<double> rebuilds;
    for (int i = 0; i < 5; ++i)
        rebuilds.push_back(rebuildMilliseconds(script));

    const double perKey = percentile(keystrokes, 0.5);
    const double rebuild = percentile(rebuilds, 0.5);
    std::printf("script: %d bytes, %d lines\n", script.toUtf8().size(), editor->document()->blockCount());
    std::printf("keystroke (re-colour, caret, history, events): median %.3f ms, 95th percentile %.3f ms, "
                "99th percentile %.3f ms (target < 16 ms), max %.3f ms\n",
                perKey, percentile(keystrokes, 0.95), percentile(keystrokes, 0.99), percentile(keystrokes, 1.0));
    std::printf("whole-text rebuild reference: median %.1f ms (%.0fx the keystroke)\n", rebuild, rebuild / perKey);
    std::printf("history after %d edits: %d entries, %.2f MB held (target < 30 MB)\n", 1000,
                window.editorController().history().count(),
                window.editorController().history().heldBytes() / (1024.0 * 1024.0));
    return 0;
}
