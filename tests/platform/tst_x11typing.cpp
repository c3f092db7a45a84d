// Text typed by the X11 backend into another process's multi-line editor, under the keyboard layouts that
// setxkbmap sets: what arrives is the text, whatever the layout, and the keymap and the locked modifiers are as
// they were afterwards.
#include "platform/platform.h"
#include "support/privatedesktop.h"
#include "support/targetwindow.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>
#include <memory>

// Xlib last: its macros (Status, None) would otherwise rename the platform layer's names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef Status

namespace {

const char* const kTitle = "Rvx typing target";

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The server's whole keymap as text, to tell whether typing left it as it was.
QString keymapText() {
    return runTool("xkbcomp", {"-xkb", qEnvironmentVariable("DISPLAY"), "-"});
}

unsigned int lockedModifiers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return ~0u;
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    XCloseDisplay(display);
    return state.locked_mods;
}

// More different characters than a keyboard has spare key codes: the spare keys are filled more than once.
QString manyIdeographs() {
    QString text;
    for (char16_t c = 0x4e00; c < 0x4e00 + 300; ++c)
        text += QChar(c);
    return text;
}

} // namespace

class X11Typing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textArrives_data();
    void textArrives();
    void lockedModifiersDoNotChangeIt();
    void controlCharactersAreRefused();

private:
    void focusTarget();
    std::unique_ptr<platform::Platform> desktop_ = platform::createPlatform();
    TargetWindow target_{QString::fromLatin1(kTitle), 0, TargetWindow::Field::TextPad};
    platform::WindowId targetId_ = 0;
};

void X11Typing::initTestCase() {
    QVERIFY(desktop_->hasDesktop());
    QVERIFY(target_.start());
    QCOMPARE(desktop_->windows().findWindow(kTitle, targetId_).status(), platform::Status::Ok);
}

void X11Typing::focusTarget() {
    QCOMPARE(desktop_->windows().showWindow(targetId_).status(), platform::Status::Ok);
    QTRY_COMPARE(runTool("xdotool", {"getactivewindow"}).trimmed().toULongLong(), qulonglong(targetId_));
}

void X11Typing::textArrives_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("text");
    const QString mixed = QString::fromUtf8("Hello, World! @#$%^&*()_+-=[]{};':\"\\|,./<>?`~ 1234567890 zy QWERTZ");
    const QString accents = QString::fromUtf8("äöüß ÄÖÜ éèçàù ñ €£¥ «»");
    const QString otherScripts = QString::fromUtf8("你好，世界。 Привет κόσμε 😀👍🏽");
    const QString breaks = QString::fromUtf8("one\ntwo\r\nthree\tcolumn\rfour");
    for (const char* layout : {"us", "de", "fr"}) {
        QTest::addRow("%s punctuation and capitals", layout) << layout << mixed;
        QTest::addRow("%s accents", layout) << layout << accents;
        QTest::addRow("%s other scripts and emoji", layout) << layout << otherScripts;
        QTest::addRow("%s line breaks and tabs", layout) << layout << breaks;
    }
    QTest::newRow("us more characters than spare keys") << "us" << manyIdeographs();
}

void X11Typing::textArrives() {
    QFETCH(QString, layout);
    QFETCH(QString, text);
    QProcess::execute("setxkbmap", {layout});
    focusTarget();
    const QString before = target_.padText();
    const QString keymap = keymapText();
    QVERIFY(!keymap.isEmpty());
    const platform::Result typed = desktop_->input().typeText(text.toStdString());
    QVERIFY2(typed.ok(), typed.reason().c_str());
    QString expected = text;
    expected.replace("\r\n", "\n").replace('\r', '\n');
    QVERIFY2(target_.waitForPadText(before + expected), qPrintable(target_.padText().mid(before.size())));
    QCOMPARE(keymapText(), keymap);
}

// Caps Lock and Num Lock on, or Shift held down by a keyboarddown before: letters keep their case and digits stay
// digits; the locks are on again afterwards.
void X11Typing::lockedModifiersDoNotChangeIt() {
    QProcess::execute("setxkbmap", {"us"});
    focusTarget();
    runTool("xdotool", {"key", "Caps_Lock", "Num_Lock"});
    const unsigned int locked = lockedModifiers();
    QVERIFY(locked & LockMask);
    const QString text = QString::fromUtf8("aBc 123 Ä!");
    QString before = target_.padText();
    QVERIFY(desktop_->input().typeText(text.toStdString()).ok());
    QVERIFY2(target_.waitForPadText(before + text), qPrintable(target_.padText()));
    QCOMPARE(lockedModifiers(), locked);
    runTool("xdotool", {"key", "Caps_Lock", "Num_Lock"});

    constexpr int kShift = 0x10;
    QVERIFY(desktop_->input().key(kShift, true).ok());
    before = target_.padText();
    QVERIFY(desktop_->input().typeText(text.toStdString()).ok());
    QVERIFY(desktop_->input().key(kShift, false).ok());
    QVERIFY2(target_.waitForPadText(before + text), qPrintable(target_.padText()));
}

void X11Typing::controlCharactersAreRefused() {
    focusTarget();
    const QString before = target_.padText();
    const platform::Result typed = desktop_->input().typeText("ab\x07");
    QCOMPARE(typed.status(), platform::Status::Failed);
    QVERIFY2(QString::fromStdString(typed.reason()).contains("U+0007"), typed.reason().c_str());
    QVERIFY(desktop_->input().typeText("z").ok());
    QVERIFY(target_.waitForPadText(before + "z")); // nothing of the refused text came
}

int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    X11Typing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11typing.moc"
