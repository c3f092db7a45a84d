// What one run shares: the five variable stores, the run state, the flags both threads touch, the
// line error, the one way to wait, the desktop and the emitter. Evaluators and handlers receive it by reference.
#pragma once

#include "runtime/instructionlist.h"
#include "runtime/runemitter.h"
#include "runtime/variablestore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {
class Platform;
}
class Language;
class RunContext;

struct RunState {
    int currentStatement = 0; // 0-based; jumps set it to the index before their target
    int stepCount = 0;        // statements completed in this run
    bool startDelayDone = false;
    QStringList loopKeys; // "loop" + header index
    QList<int> loopCounts;
    bool endRunNow = false; // a handler ended the run at once: no increment after it
};

// State that a feature keeps for the length of one run (open workbooks, the jump tables of the list):
// made on first use, told when the run ends, then dropped.
class RunExtension {
public:
    virtual ~RunExtension() = default;
    virtual void endRun(RunContext&) {}
};

enum class WaitResult { Done, TimedOut, Stopped };

class RunContext {
public:
    RunContext(platform::Platform& desktop, RunEmitter& emitter, const Language& language);
    ~RunContext();

    // --- variable stores: independent name spaces, emptied at the end of every run ---------
    // One table of slots (runtime/variablestore.h) that the plans use directly, read by name as five stores.
    VariableTable variables;
    StringStore stringVars{variables};
    IntStore intVars{variables};
    DoubleStore doubleVars{variables};
    VariantStore variantVars{variables};
    ListStore listVars{variables};
    void clearVariables();

    RunState state;
    InstructionList instructions;

    // --- flags that both threads touch ---------------------------------------------------
    std::atomic<bool> running{false};
    std::atomic<bool> waitEnabled{false};
    std::atomic<bool> dialogPending{false};
    std::atomic<int> messageAnswer{0};
    // Set instead of an answer that would be longer than a text may be (an endless line on standard input):
    // the question then ends its statement as an allocation that fails does.
    std::atomic<bool> answerTooLong{false};
    // The text of the last input dialog (var_input). The GUI thread writes it before it clears dialogPending;
    // guarded, because a stopped run may end while a late answer arrives.
    QString inputAnswer() const;
    void setInputAnswer(const QString& text);

    QString csvResult; // var_csvresult, cleared at the start of each run
    bool fileRunMode = false;
    bool consoleMode = false; // a --console run: dialogs ask on the terminal
    int startDelayMs = 500;
    // For runs that check what a script does, not when (fuzzing): every wait ends at once, a pause as if its
    // time had passed, a wait for something that has not happened yet as if stopped.
    bool instantWaits = false;
    // For the same runs: a run that has completed this many statements is stopped as by a stop request; 0 for
    // no limit.
    int stepLimit = 0;
    int expressionDepth = 0; // nesting of evaluator calls, capped so that nothing overflows the stack
    // The plans of the expression texts met while the run goes on (made and read by expr/), dropped with the
    // extensions at the end of a run.
    std::unique_ptr<RunExtension> evaluatorCache;
    int lineErrorCount = 0; // line errors of this run, so that a handler can tell its own from a stop

    platform::Platform& desktop;
    RunEmitter& emitter;
    const Language& language; // the statement forms and value functions, in the language's order

    // The single failure path of a run: tells of the statement's error and ends the run.
    void ReportLineError(int statementIndex, const QString& text);
    void ReportLineError(const QString& text) { ReportLineError(state.currentStatement, text); }

    // Ends the run before the next statement, without the step increment.
    void endRunNow();

    // True once a stop was requested or a line error ended the run.
    bool stopRequested() const { return !running.load(std::memory_order_acquire); }

    // The one way to wait: polls done (may be empty: a plain pause) and the stop flags in short slices.
    // A negative timeout waits without limit. A stop request (which clears waitEnabled) ends the wait.
    // Sets waitEnabled when the run is going on.
    WaitResult waitUntil(const std::function<bool()>& done, int timeoutMs);
    // A pause that a stop request cuts short; true when it ran its full length. Nothing to wait for at or
    // below 0 ms.
    bool pause(int milliseconds) {
        return milliseconds <= 0 ? !stopRequested() : waitUntil({}, milliseconds) == WaitResult::TimedOut;
    }

    // The run's instance of a feature's state, made on first use.
    template <class T> T& extension() {
        static_assert(std::is_base_of<RunExtension, T>::value, "run extensions derive from RunExtension");
        // Statements ask for the same extension again and again: the last one found is answered first.
        if (lastExtensionType_ == &typeid(T)) return static_cast<T&>(*lastExtension_);
        const std::type_index key(typeid(T));
        RunExtension* found = nullptr;
        for (auto& entry : extensions_)
            if (entry.first == key) found = entry.second.get();
        if (!found) {
            extensions_.emplace_back(key, std::make_unique<T>());
            found = extensions_.back().second.get();
        }
        lastExtensionType_ = &typeid(T);
        lastExtension_ = found;
        return static_cast<T&>(*found);
    }
    // End of run: every extension is told, in the order they were made, then dropped; so is the evaluators'
    // cache, and with the last plan the variables' slots.
    void endExtensions();

private:
    std::vector<std::pair<std::type_index, std::unique_ptr<RunExtension>>> extensions_;
    const std::type_info* lastExtensionType_ = nullptr;
    RunExtension* lastExtension_ = nullptr;
    mutable std::mutex inputAnswerLock_;
    QString inputAnswer_;
};

// The rule for arguments: a statement evaluates its arguments first and, when one of them failed (a line
// error was reported), makes no change outside the run: no input to the desktop, no command, process,
// window, clipboard or file change. What stays inside the program still completes with the fallback value
// that a failed value function returns for that purpose (printf prints it, a variable receives it).
// Made before the arguments are evaluated.
class ArgumentCheck {
public:
    explicit ArgumentCheck(const RunContext& context) : context_(context), before_(context.lineErrorCount) {}
    bool failed() const { return context_.lineErrorCount != before_; }

private:
    const RunContext& context_;
    int before_;
};
