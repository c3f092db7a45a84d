#include "qinstructionthread.h"

#include "builtins/desktop/keycodes.h"
#include "exec/bracecheck.h"
#include "exec/labels.h"
#include "exec/dispatch.h"
#include "exec/language.h"

QInstructionThread::QInstructionThread(platform::Platform& desktop, QObject* parent)
    : QThread(parent), keyCodes(BuildKeyCodes()), context_(desktop, *this, keyCodes, TheLanguage()) {
    // The language's patterns are compiled before the first run, by TheLanguage() above.
    // Queued behind the receivers' own calls when the run is on the worker thread, direct otherwise.
    connect(this, &QInstructionThread::Signal_StepNum, this, [this] { stepSignalPending_ = false; });
}

void QInstructionThread::stepNum(int steps) {
    if (stepSignalPending_.exchange(true))
        return;
    emit Signal_StepNum(steps);
}

QInstructionThread::~QInstructionThread() {
    requestStop();
    wait();
}

void QInstructionThread::answerMessage(int answer) {
    context_.messageAnswer.store(answer, std::memory_order_relaxed);
    context_.dialogPending.store(false, std::memory_order_release);
}

void QInstructionThread::answerInput(const QString& text) {
    context_.inputAnswer = text;
    context_.dialogPending.store(false, std::memory_order_release);
}

void QInstructionThread::requestStop() {
    context_.running = false;
    context_.waitEnabled = false;
}

void QInstructionThread::run() {
    ending_ = false;
    stepSignalPending_ = false; // the first picture of a run is always shown
    RunState& state = context_.state;
    stepNum(state.stepCount);
    state = RunState{};
    context_.csvResult.clear();
    checkBraces();
    runStatements();
    endRun();
}

void QInstructionThread::checkBraces() {
    for (const BraceError& error : CheckBraces(context_.instructions.snapshot()))
        context_.ReportLineError(error.statementIndex, error.text);
}

void QInstructionThread::runStatements() {
    RunState& state = context_.state;
    QString statement;
    while (context_.running && context_.instructions.at(state.currentStatement, statement)) {
        if (state.currentStatement == 0 && !state.startDelayDone)
            context_.pause(context_.startDelayMs);
        state.startDelayDone = true;
        if (!context_.running)
            break;
        DispatchStatement(context_, StripLabel(statement));
        if (state.endRunNow)
            break;
        ++state.currentStatement;
        ++state.stepCount;
        if (state.stepCount % 11 == 0)
            stepNum(state.stepCount);
    }
}

void QInstructionThread::endRun() {
    ending_ = true;
    context_.state = RunState{};
    context_.clearVariables();
    context_.inputAnswer.clear();
    // Features end what they kept for the run (workbooks closed without saving, the office ended).
    context_.endExtensions();
    if (context_.fileRunMode)
        emit ShowDisposingFile(QStringLiteral("complete"));
    context_.running = false;
}
