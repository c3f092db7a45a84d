// A window of another process for desktop tests: the test binary, started again with RVX_TARGET_WINDOW
// set, shows a window with a line edit and reports on standard output what reaches it (keys, text, clicks);
// or, as a text pad, a multi-line editor that takes Return and Tab as text and reports its whole text.
#pragma once

#include <QProcess>
#include <QStringList>

// In a test's main: when this is the target process, run the window instead of the tests.
bool IsTargetWindowRun();
int RunTargetWindow(int argc, char** argv);

class TargetWindow {
public:
    // title: the window title; the window class (WM_CLASS) is "rvxtarget" / "Rvxtarget". With holdHotkey
    // (a virtual-key code) the process also holds Ctrl + that key as a system-wide hotkey and reports
    // "held" or "not held", then "hotkey" for each press.
    enum class Field { LineEdit, TextPad };
    explicit TargetWindow(const QString& title, int holdHotkey = 0, Field field = Field::LineEdit);
    ~TargetWindow();

    // Starts the process and waits until its window is shown and has the focus.
    bool start();
    qint64 pid() const { return process_.processId(); }

    // Every line reported so far: "press <keysym>", "release <keysym>", "text <line edit text>",
    // "click <button> <x> <y>" (window coordinates), "active".
    QStringList lines();
    // Waits until a reported line equals line (or starts with it, with prefix); true when it came.
    bool waitFor(const QString& line, int timeoutMs = 5000, bool prefix = false);
    // The line edit's text as last reported.
    QString text();
    // The text pad's text as last reported (reported a moment after it stops changing); waits until it is
    // expected, true when it came.
    QString padText();
    bool waitForPadText(const QString& expected, int timeoutMs = 10000);
    // Forgets the lines reported so far (the next waitFor sees only new ones).
    void clear();

private:
    QString title_;
    int holdHotkey_ = 0;
    Field field_ = Field::LineEdit;
    QProcess process_;
    QStringList lines_;
    QByteArray pending_;
};
