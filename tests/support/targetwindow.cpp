/*
 * Runs a small reporting window in a child copy of the test binary and lets a test read what it
 * prints. TargetWindow::start hands the title and options to the child through environment
 * variables; the child's main sees them with IsTargetWindowRun and enters RunTargetWindow, which
 * shows one of two widgets. Events become lines on standard output, which the parent's lines()
 * collects and the waiting and text methods search. start() must succeed first, since it returns
 * true only after the child has reported its window active.
 */
#include "targetwindow.h"

#include "platform/platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

const char* const kTargetVariable = "RVX_TARGET_WINDOW";
const char* const kGrabVariable = "RVX_TARGET_HOTKEY";
const char* const kPadVariable = "RVX_TARGET_PAD";

// The flush is needed because standard output is a pipe here and would otherwise hold lines back
// until its buffer fills.
void report(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Reports the keys that reach the line edit and the clicks that reach the window.
class ReportingWindow : public QWidget {
public:
    ReportingWindow() {
        auto* layout = new QVBoxLayout(this);
        edit_ = new QLineEdit(this);
        layout->addWidget(edit_);
        layout->addStretch();
        edit_->installEventFilter(this);
        edit_->setContextMenuPolicy(Qt::NoContextMenu); // the context-menu key must not open a popup
        connect(edit_, &QLineEdit::textChanged, this, [](const QString& text) { report("text " + text); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The key is written in hexadecimal without a prefix, so Return on X11 gives "press
            // ff0d".
            report(QStringLiteral("%1 %2")
                       .arg(event->type() == QEvent::KeyPress ? "press" : "release")
                       .arg(key->nativeVirtualKey(), 0, 16));
        }
        // The base returns false, so the line edit still handles the key; its press line therefore
        // comes before the text line it causes.
        return QWidget::eventFilter(watched, event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        report(QStringLiteral("click %1 %2 %3").arg(int(event->button())).arg(event->x()).arg(event->y()));
    }
    // Replaces the base handler, which would call mousePressEvent; two quick left clicks thus give
    // one click line and then "doubleclick 1".
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        report(QStringLiteral("doubleclick %1").arg(int(event->button())));
    }
    void focusInEvent(QFocusEvent*) override { edit_->setFocus(); }

private:
    QLineEdit* edit_;
};

// A multi-line editor whose text is reported, percent-encoded on one line, once it has not changed for a moment
// (a reporter of every change would write the text again for each of a thousand characters).
class ReportingPad : public QWidget {
public:
    ReportingPad() {
        auto* layout = new QVBoxLayout(this);
        pad_ = new QPlainTextEdit(this);
        pad_->setTabChangesFocus(false);
        pad_->setContextMenuPolicy(Qt::NoContextMenu);
        layout->addWidget(pad_);
        quiet_.setSingleShot(true);
        // Each change restarts the 30 ms, so a burst of typing ends in one report.
        connect(pad_, &QPlainTextEdit::textChanged, this, [this] { quiet_.start(30); });
        connect(&quiet_, &QTimer::timeout, this,
                [this] { report("pad " + QString::fromLatin1(pad_->toPlainText().toUtf8().toPercentEncoding())); });
    }

protected:
    void focusInEvent(QFocusEvent*) override { pad_->setFocus(); }

private:
    QPlainTextEdit* pad_;
    QTimer quiet_;
};

} // namespace

bool IsTargetWindowRun() {
    return !qEnvironmentVariableIsEmpty(kTargetVariable);
}

int RunTargetWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rvxtarget")); // the class half of WM_CLASS
    // Declared after app so that the widget is destroyed before the QApplication it needs.
    std::unique_ptr<QWidget> shown;
    if (qEnvironmentVariableIsEmpty(kPadVariable))
        shown = std::make_unique<ReportingWindow>();
    else
        shown = std::make_unique<ReportingPad>();
    QWidget& window = *shown;
    window.setWindowTitle(qEnvironmentVariable(kTargetVariable));
    window.setGeometry(300, 250, 400, 300);
    window.show();
    window.activateWindow();
    // A holder of a system-wide hotkey, to show what happens to a program that wants the same key.
    std::unique_ptr<platform::Platform> holder;
    // This runs before the event loop, so the held line is out before the active line that start()
    // waits for.
    if (!qEnvironmentVariableIsEmpty(kGrabVariable)) {
        holder = platform::createPlatform();
        holder->hotkeys().setHotkeyHandler([](int) { report(QStringLiteral("hotkey")); });
        const bool held =
            holder->hotkeys().registerHotkey(1, qEnvironmentVariableIntValue(kGrabVariable)) == platform::Status::Ok;
        report(held ? QStringLiteral("held") : QStringLiteral("not held"));
    }
    QTimer poll;
    bool reported = false;
    // Reports once, when the window is both exposed and active, since keys sent earlier could go
    // to another window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!reported && window.windowHandle() && window.windowHandle()->isExposed() && window.isActiveWindow()) {
            reported = true;
            report(QStringLiteral("active"));
        }
    });
    poll.start(10);
    return app.exec();
}

TargetWindow::TargetWindow(const QString& title, int holdHotkey, Field field)
    : title_(title), holdHotkey_(holdHotkey), field_(field) {}

TargetWindow::~TargetWindow() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool TargetWindow::start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kTargetVariable), title_);
    if (holdHotkey_) environment.insert(QString::fromLatin1(kGrabVariable), QString::number(holdHotkey_));
    if (field_ == Field::TextPad) environment.insert(QString::fromLatin1(kPadVariable), QStringLiteral("1"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-name"), QStringLiteral("rvxtarget")});
    return process_.waitForStarted(5000) && waitFor(QStringLiteral("active"), 10000);
}

// Only complete lines are decoded; for "text a\ntex" the list gains "text a" and "tex" stays in
// pending_, so a character split between two reads is not broken.
QStringList TargetWindow::lines() {
    pending_ += process_.readAllStandardOutput();
    int end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(pending_.left(end)));
        pending_.remove(0, end + 1);
    }
    return lines_;
}

// The search begins at the oldest line kept, so a line that came before the call also counts
// unless clear() dropped it. Output is read before the state is checked, so the last lines of a
// child that has ended are still found.
bool TargetWindow::waitFor(const QString& line, int timeoutMs, bool prefix) {
    QElapsedTimer timer;
    timer.start();
    int checked = 0;
    while (true) {
        const QStringList all = lines();
        for (; checked < all.size(); ++checked)
            if (prefix ? all[checked].startsWith(line) : all[checked] == line) return true;
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(50);
    }
}

QString TargetWindow::text() {
    QString last;
    for (const QString& line : lines())
        if (line.startsWith(QLatin1String("text "))) last = line.mid(5);
    return last;
}

QString TargetWindow::padText() {
    QString last;
    for (const QString& line : lines())
        if (line.startsWith(QLatin1String("pad ")))
            last = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(4).toLatin1()));
    return last;
}

// An empty expected text matches at once while no pad line has arrived.
bool TargetWindow::waitForPadText(const QString& expected, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (padText() != expected) {
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(50);
    }
    return true;
}

void TargetWindow::clear() {
    // Taking in the received output first keeps it from turning up as new lines later; an
    // unfinished line stays in pending_ and counts as new.
    lines();
    lines_.clear();
}
