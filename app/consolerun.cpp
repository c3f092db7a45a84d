#include "consolerun.h"

#include "app/consoletext.h"
#include "exec/preparation.h"
#include "exec/threadruns.h"
#include "platform/platform.h"
#include "runtime/scriptfiles.h"
#include "shell/clipboardtext.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {

void writeLine(FILE* stream, const QString& text) {
    WriteConsoleText(stream, text + QLatin1Char('\n'));
}

using Answer = ConsoleAnswer;

// Shows the question on standard output and reads one line from standard input. Hidden, on a terminal, the
// typed characters are not shown: echo goes off before the question appears, so that nothing typed in answer
// to it is shown.
Answer ask(platform::Platform& desktop, const QString& question, QString& answer, bool hidden = false) {
    const bool masked = hidden && desktop.terminal().inputIsTerminal() &&
                        desktop.terminal().setTerminalEcho(false) == platform::Status::Ok;
    writeLine(stdout, question);
    const Answer got = ReadConsoleLine(answer);
    if (masked) {
        desktop.terminal().setTerminalEcho(true);
        writeLine(stdout, QString()); // the line end the terminal did not show
    }
    return got;
}

} // namespace

ConsoleRun::ConsoleRun(platform::Platform& desktop, const QString& scriptPath)
    : desktop_(desktop), thread_(desktop), scriptPath_(scriptPath) {
    thread_.setFileRunMode(true);
    // Every line reaches the terminal: a reader that does not keep up holds the run, not the memory.
    thread_.setOutputWhenFull(OutputBatch::WhenFull::Wait);
    // One run only: the run id needs no check here.
    connect(&thread_, &QInstructionThread::Signal_LineError, this, &ConsoleRun::onLineError);
    connect(&thread_, &QInstructionThread::Signal_Printf, this, &ConsoleRun::writeOutput);
    connect(&thread_, &QInstructionThread::Signal_Message, this, &ConsoleRun::onMessage);
    connect(&thread_, &QInstructionThread::Signal_Input, this, &ConsoleRun::onInput);
    connect(&thread_, &QInstructionThread::ClipboardSetText, this, &ConsoleRun::onClipboardSetText);
    connect(&thread_, &QInstructionThread::Signal_RefreshInstructions, this, &ConsoleRun::onRefresh);
    connect(&thread_, &QInstructionThread::Signal_RunFinished, this, &ConsoleRun::onFinished);
    connect(&thread_, &QInstructionThread::Signal_Notice, this, &ConsoleRun::onNotice);
}

ConsoleRun::~ConsoleRun() {
    thread_.requestStop();
    if (!thread_.wait(3000)) std::_Exit(errorShown_ ? 1 : 0);
}

void ConsoleRun::start() {
    QString text;
    ReadScriptFile(scriptPath_, text);
    BeginRun(thread_, text, {scriptPath_, 1});
}

void ConsoleRun::onLineError(const LineError& error) {
    writeOutput();           // what was printed before the error
    if (errorShown_) return; // like the message box of a file run, only the first error is shown
    errorShown_ = true;
    // "FILE:LINE: " first, as compilers write it for editors, when the statement's place is known.
    const bool placed = !error.source.file.isEmpty() && error.source.line > 0;
    writeLine(stderr,
              (placed ? error.source.file + QLatin1Char(':') + QString::number(error.source.line) + QStringLiteral(": ")
                      : QString()) +
                  error.text());
}

void ConsoleRun::onNotice(const QString& text) {
    if (!text.isEmpty()) writeLine(stderr, QStringLiteral("rendavoxil: ") + text);
}

void ConsoleRun::writeOutput() {
    const QStringList lines = thread_.takeOutput().lines;
    if (lines.isEmpty()) return;
    writeLine(stdout, lines.join(QLatin1Char('\n')));
}

void ConsoleRun::onMessage(const QString& text, const QString& button0, const QString& button1) {
    writeOutput(); // what the script printed before it asked
    // The buttons as the message box shows them: the first is "OK" when it has no text, the second only
    // when it has one.
    const QString first = button0.isEmpty() ? QStringLiteral("OK") : button0;
    QString prompt = text + QStringLiteral(" [0] ") + first;
    if (!button1.isEmpty()) prompt += QStringLiteral(" [1] ") + button1;
    // A button's number or text chooses it; an empty line is the default (first) button, as Enter in the box.
    // An answer that names no button is asked again; the end of the input answers like Escape: 1.
    int choice = 1;
    QString answer;
    Answer got;
    while ((got = ask(desktop_, prompt, answer)) == Answer::Line) {
        const QString chosen = answer.trimmed();
        if (chosen.isEmpty() || chosen == QLatin1String("0") || chosen.compare(first, Qt::CaseInsensitive) == 0) {
            choice = 0;
            break;
        }
        if (chosen == QLatin1String("1") || (!button1.isEmpty() && chosen.compare(button1, Qt::CaseInsensitive) == 0))
            break;
    }
    if (got == Answer::TooLong)
        thread_.answerTooLong();
    else
        thread_.answerMessage(choice);
}

void ConsoleRun::onInput(const QString& tips, const QString& passwordMode) {
    writeOutput();
    QString answer; // empty at the end of the input
    if (ask(desktop_, tips, answer, passwordMode == QLatin1String("*")) == Answer::TooLong)
        thread_.answerTooLong();
    else
        thread_.answerInput(answer);
}

void ConsoleRun::onClipboardSetText(const QString& text) {
    PutOnClipboard(desktop_, text);
}

void ConsoleRun::onRefresh(int runId) {
    // There is no editor in a console run: the file the run came from is read again.
    QString text;
    ReadScriptFile(scriptPath_, text);
    RefreshRun(thread_, runId, text, {scriptPath_, 1});
}

void ConsoleRun::onFinished() {
    if (exited_) return;
    writeOutput();
    exited_ = true;
    QCoreApplication::exit(errorShown_ ? 1 : 0);
}
