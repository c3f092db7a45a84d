#include "qinstructionthread.h"

#include "builtins/desktop/keycodes.h"
#include "exec/bracecheck.h"
#include "exec/dispatch.h"
#include "exec/language.h"
#include "runtime/variablesview.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
constexpr uint kScriptStackBytes = 8u * 1024 * 1024;
} // namespace

QInstructionThread::QInstructionThread(platform::Platform& desktop, QObject* parent)
    : QThread(parent), keyCodes(BuildKeyCodes()), context_(desktop, *this, keyCodes, TheLanguage()) {
    // The language's patterns are compiled before the first run, by TheLanguage() above.
    qRegisterMetaType<LineError>();
    qRegisterMetaType<RunPause>();
    qRegisterMetaType<VariablesView>();
    // The stack a Linux thread gets by default, on every system: the deepest nesting the evaluators allow
    // needs more than the 1 MB of a Windows thread.
    setStackSize(kScriptStackBytes);
}

void QInstructionThread::stepNum(int steps) {
    // A tight loop completes millions of statements a second; the window needs only to see that the run goes
    // on, and a signal for every few of them kept its thread busier than the script's.
    lastStepSignal_ = runClock_.isValid() ? runClock_.elapsed() : 0;
    emit Signal_StepNum(steps, runId_);
}

void QInstructionThread::lineError(const LineError& error) {
    // The view keeps the variables as the error left them: the end of the run empties the stores.
    if (debug_.enabled()) emit Signal_ErrorVariables(ViewOfVariables(context_.variables), runId_);
    emit Signal_LineError(error, runId_);
}

void QInstructionThread::printText(const QString& text) {
    // A reader that cannot keep up (a terminal nobody reads) holds the run here instead of the memory.
    if (output_.whenFull() == OutputBatch::WhenFull::Wait && !output_.hasRoom())
        context_.waitUntil([this] { return output_.hasRoom(); }, -1);
    if (output_.append(text)) emit Signal_Printf(runId_);
}

int QInstructionThread::prepareRun(const PreparedScript& script) {
    ++runId_;
    output_.reset();
    context_.running = true;
    context_.instructions.beginRun(runId_, script);
    return runId_;
}

void QInstructionThread::readClipboard(std::function<void(const QString&)> deliver) {
    // The clipboard is not thread-safe: it is read on the thread this object lives in (the GUI thread), at
    // once when the run is there too. The caller waits for the text and may give up on a stop request.
    QMetaObject::invokeMethod(this, [deliver = std::move(deliver)] {
        // A program without a GUI application (some tests) has no clipboard.
        const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        deliver(gui ? QGuiApplication::clipboard()->text(QClipboard::Clipboard) : QString());
    });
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
    context_.setInputAnswer(text);
    context_.dialogPending.store(false, std::memory_order_release);
}

void QInstructionThread::answerTooLong() {
    context_.answerTooLong.store(true, std::memory_order_relaxed);
    context_.dialogPending.store(false, std::memory_order_release);
}

void QInstructionThread::requestStop() {
    context_.running = false;
    context_.waitEnabled = false;
}

void QInstructionThread::run() {
    ending_ = false;
    runClock_.start();
    RunState& state = context_.state;
    stepNum(state.stepCount);
    state = RunState{};
    context_.csvResult.clear();
    consent_.begin();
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
    ListDispatcher dispatcher;
    // The clock is read after every few statements: as often as every statement while they take their time,
    // as seldom as every 1024 while they come in microseconds (a reading costs as much as a short statement).
    int clockEvery = 1;
    int untilClockLook = clockEvery;
    qint64 lastLook = 0;
    while (context_.running && dispatcher.fetch(context_, state.currentStatement)) {
        if (!state.startDelayDone) {
            if (state.currentStatement == 0) context_.pause(context_.startDelayMs);
            state.startDelayDone = true;
            if (!context_.running) break;
        }
        if (debug_.pausesBefore(context_, state.currentStatement) && !pauseBefore(state.currentStatement)) break;
        dispatcher.dispatch(context_);
        if (state.endRunNow) break;
        ++state.currentStatement;
        ++state.stepCount;
        if (--untilClockLook == 0) {
            const qint64 now = runClock_.elapsed();
            if (now - lastLook < 2)
                clockEvery = qMin(clockEvery * 2, 1024);
            else if (now - lastLook > 20)
                clockEvery = qMax(clockEvery / 2, 1);
            lastLook = now;
            untilClockLook = clockEvery;
            if (now - lastStepSignal_ >= kStepSignalMs) stepNum(state.stepCount);
        }
        if (context_.stepLimit > 0 && state.stepCount >= context_.stepLimit) requestStop();
    }
}

bool QInstructionThread::pauseBefore(int index) {
    RunPause pause;
    pause.statementIndex = index;
    pause.source = context_.instructions.sourceAt(index);
    pause.variables = ViewOfVariables(context_.variables);
    emit Signal_Paused(pause, runId_);
    return debug_.waitWhilePaused(context_);
}

void QInstructionThread::endRun() {
    ending_ = true;
    context_.state = RunState{};
    context_.clearVariables();
    context_.setInputAnswer(QString());
    // Features end what they kept for the run (workbooks closed without saving, the office ended).
    context_.endExtensions();
    context_.instructions.endRun();
    consent_.end();
    context_.running = false;
    emit Signal_RunFinished(runId_);
}
