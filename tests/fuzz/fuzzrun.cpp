#include "fuzzrun.h"

#include "builtins/desktop/keycodes.h"
#include "exec/dispatch.h"
#include "exec/language.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "expr/arithmetic.h"
#include "expr/conditions.h"
#include "expr/listexpression.h"
#include "expr/stringexpression.h"
#include "expr/termvalues.h"
#include "expr/variantexpression.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/localcodec.h"
#include "runtime/startupvalues.h"
#include "sandbox.h"
#include "support/referenceevaluators.h"
#include "support/referencescript.h"
#include "support/silentemitter.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fuzz {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

void LimitInputLength(int* argc, char*** argv, std::size_t bytes) {
    // The fuzzer reads its flags after this call, in order: a flag added last wins.
    static std::string flag;
    static std::vector<char*> arguments;
    flag = "-max_len=" + std::to_string(bytes);
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(&flag[0]);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
}

QString ScriptText(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return FromLocal8Bit(bytes);
}

int Reader::number(int low, int high) {
    const unsigned span = static_cast<unsigned>(high - low) + 1u;
    unsigned value = byte();
    if (span > 256) value = value << 8 | byte();
    return low + static_cast<int>(value % span);
}

QByteArray Reader::bytes(std::size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    QByteArray result(reinterpret_cast<const char*>(data_ + at_), static_cast<int>(count));
    at_ += count;
    return result;
}

namespace {

using Clock = std::chrono::steady_clock;

// Stops the run context of the current input, as a user's stop request does, once it has gone on too long.
class Watchdog {
public:
    Watchdog() {
        std::thread([this] { watch(); }).detach();
    }
    void begin(RunContext& context) {
        std::lock_guard<std::mutex> lock(mutex_);
        fired_ = false;
        context_ = &context;
        startedAt_ = Clock::now();
        context.running = true;
    }
    // Whether the input just ended was stopped for its time.
    bool end() {
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = nullptr;
        return fired_;
    }

private:
    void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex_);
            if (context_ && Clock::now() - startedAt_ > std::chrono::milliseconds(kMaxRunMs)) {
                context_->running = false;
                context_->waitEnabled = false;
                fired_ = true;
            }
        }
    }
    std::mutex mutex_;
    RunContext* context_ = nullptr;
    bool fired_ = false;
    Clock::time_point startedAt_;
};

// A scripted desktop small enough to grab quickly, with a window and two processes to find.
void setUpDesktop(platform::fake::FakePlatform& desktop) {
    desktop.screenWidth = 160;
    desktop.screenHeight = 120;
    // Grabs of a whole large desktop are linear work over zero-valued pixels here, seconds of it in this
    // build: a rectangle of more than a million pixels fails as one too large for an image does.
    desktop.maxGrabPixels = 1 << 20;
    desktop.screen.width = 64;
    desktop.screen.height = 48;
    for (std::uint32_t i = 0; i < 64 * 48; ++i)
        desktop.screen.pixels.push_back(0xFF000000u | (i * 2654435761u >> 8));
    desktop.windows[7] = {"editor", "Untitled", 10, 20};
    desktop.processes = {"editor", "shell"};
}

// What every input leaves behind is dropped: files, recorded calls, events posted to the event loop (which
// never runs here).
void cleanUp(platform::fake::FakePlatform& desktop) {
    desktop.clearCalls();
    desktop.pointerX = desktop.pointerY = 0;
    QCoreApplication::removePostedEvents(nullptr);
    ClearSandbox("BmpLibrary");
    QDir().mkpath(QStringLiteral("BmpLibrary"));
}

// The process-wide setting up, once: the application, the sandbox as program directory.
Watchdog& environment() {
    static Watchdog* watchdog = [] {
        EnsureApplication();
        const std::string root = EnterSandbox();
        StartupValues values;
        values.programDirectory = QString::fromStdString(root) + QLatin1Char('/');
        values.programPath = values.programDirectory + QStringLiteral("rendavoxil");
        values.settingsFilePath = values.programDirectory + QStringLiteral("Rendavoxil.rvs");
        setStartupValues(values);
        QDir().mkpath(QStringLiteral("BmpLibrary"));
        return new Watchdog;
    }();
    return *watchdog;
}

// One interpreter for every input, as the window keeps one for every run.
class ScriptRunner {
public:
    ScriptRunner() : thread_(desktop_) {
        thread_.setStartDelay(0);
        thread_.context().instantWaits = true;
        thread_.context().stepLimit = kMaxSteps;
        setUpDesktop(desktop_);
        // refresh rebuilds the list from the input, as the window does from its editor. The input does not
        // change during its run, so it is prepared once: a loop of refreshes would otherwise spend its steps
        // preparing the same text again (a few milliseconds each for long inputs in this build).
        QObject::connect(
            &thread_, &QInstructionThread::Signal_RefreshInstructions, &thread_,
            [this](int runId) {
                if (!refreshed_) {
                    const InsertReader none = [](const QString&, QString&) { return false; };
                    refreshed_ = PrepareRefreshInstructions(source_, none);
                }
                thread_.instructions().replaceForRun(runId, *refreshed_);
            },
            Qt::DirectConnection);
    }

    void run(Watchdog& watchdog, const QString& text) {
        source_ = text;
        refreshed_.reset();
        thread_.prepareRun(PrepareInstructions(text));
        watchdog.begin(thread_.context());
        thread_.runHere();
        watchdog.end();
        thread_.takeOutput();
        cleanUp(desktop_);
    }

private:
    platform::fake::FakePlatform desktop_;
    QInstructionThread thread_;
    QString source_;
    std::optional<PreparedScript> refreshed_;
};

// Two sets of variables: the same names with other values, kinds and stores, so that what the cache decided
// for the first is reused with the second.
void setSampleVariables(RunContext& context, int set) {
    context.clearVariables();
    context.state = RunState{};
    context.expressionDepth = 0;
    context.running = true;
    if (set == 0) {
        context.stringVars.insert(QStringLiteral("s"), QStringLiteral("a,b;c 1"));
        context.stringVars.insert(QStringLiteral("t"), QStringLiteral("12"));
        context.intVars.insert(QStringLiteral("i"), 7);
        context.intVars.insert(QStringLiteral("n"), -2147483647 - 1);
        context.doubleVars.insert(QStringLiteral("d"), 2.5);
        context.listVars.insert(QStringLiteral("l"), {QStringLiteral("x"), QStringLiteral("12"), QString()});
        return;
    }
    context.stringVars.insert(QStringLiteral("s"), QString());
    context.intVars.insert(QStringLiteral("s"), 3); // a name in two stores
    context.stringVars.insert(QStringLiteral("t"), QStringLiteral("-3.5e2"));
    context.intVars.insert(QStringLiteral("i"), -1);
    context.intVars.insert(QStringLiteral("n"), 2147483647);
    context.doubleVars.insert(QStringLiteral("d"), 1e300);
    context.stringVars.insert(QStringLiteral("d"), QStringLiteral("(1+"));
    context.listVars.insert(QStringLiteral("l"), {});
}

class Evaluator {
public:
    Evaluator() : keyCodes_(BuildKeyCodes()), context_(desktop_, emitter_, keyCodes_, TheLanguage()) {
        context_.instantWaits = true;
        setUpDesktop(desktop_);
    }

    void evaluate(Watchdog& watchdog, const QString& text) {
        const std::function<void()> evaluators[] = {
            [&] { EvalIntExpression(context_, text); },    [&] { EvalDoubleExpression(context_, text); },
            [&] { EvalStringExpression(context_, text); }, [&] { EvalCondition(context_, text); },
            [&] { EvalListExpression(context_, text); },   [&] { EvalVariantExpression(context_, text); },
            [&] { StringValue(context_, text); },          [&] { IntValue(context_, text); },
            [&] { DoubleValue(context_, text); },
        };
        for (const auto& evaluate : evaluators) {
            setSampleVariables(context_, 0);
            watchdog.begin(context_);
            try {
                evaluate();
            } catch (const std::bad_alloc&) {
                // A value past its limit: the statement would end with its line error here.
            }
            watchdog.end();
        }
        context_.clearVariables();
        context_.endExtensions();
        cleanUp(desktop_);
    }

private:
    platform::fake::FakePlatform desktop_;
    SilentEmitter emitter_;
    QMap<QString, int> keyCodes_;
    RunContext context_;
};

// Keeps the line errors of a run context.
class ErrorRecorder : public SilentEmitter {
public:
    void lineError(const LineError& error) override { errors.append(error.text()); }
    void printText(const QString& text) override { errors.append(QStringLiteral("printed: ") + text); }
    QStringList errors; // and printf lines
};

// What an evaluation leaves to compare: its value as text, its line errors and the variables after it.
QString outcomeOf(RunContext& context, const QString& value, const QStringList& errors) {
    QString outcome = value + QLatin1Char('\n') + errors.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const auto ints = context.intVars.toMap();
    const auto doubles = context.doubleVars.toMap();
    const auto strings = context.stringVars.toMap();
    const auto lists = context.listVars.toMap();
    for (auto it = ints.cbegin(); it != ints.cend(); ++it)
        outcome += it.key() + QLatin1Char('=') + QString::number(it.value()) + QLatin1Char(';');
    for (auto it = doubles.cbegin(); it != doubles.cend(); ++it)
        outcome += it.key() + QLatin1Char('=') + QString::number(it.value(), 'g', 17) + QLatin1Char(';');
    for (auto it = strings.cbegin(); it != strings.cend(); ++it)
        outcome += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        outcome += it.key() + QLatin1Char('=') + it.value().join(QLatin1Char('|')) + QLatin1Char(';');
    return outcome;
}

class ReferenceComparer {
public:
    ReferenceComparer()
        : keyCodes_(BuildKeyCodes()), planned_(desktop_, plannedErrors_, keyCodes_, TheLanguage()),
          reference_(desktop_, referenceErrors_, keyCodes_, TheLanguage()) {
        planned_.instantWaits = reference_.instantWaits = true;
        setUpDesktop(desktop_);
    }

    void compare(Watchdog& watchdog, const QString& text) {
        using Evaluation = std::function<QString(RunContext&)>;
        const auto number = [](double value) {
            return std::isnan(value) ? QStringLiteral("nan") : QString::number(value, 'g', 17);
        };
        // The interpreter's evaluator and the reference's, in pairs.
        const Evaluation evaluations[][2] = {
            {[&](RunContext& c) { return QString::number(EvalIntExpression(c, text)); },
             [&](RunContext& c) { return QString::number(reference::EvalIntExpression(c, text)); }},
            {[&](RunContext& c) { return number(EvalDoubleExpression(c, text)); },
             [&](RunContext& c) { return number(reference::EvalDoubleExpression(c, text)); }},
            {[&](RunContext& c) { return EvalStringExpression(c, text); },
             [&](RunContext& c) { return reference::EvalStringExpression(c, text); }},
            {[&](RunContext& c) { return QString::number(EvalCondition(c, text)); },
             [&](RunContext& c) { return QString::number(reference::EvalCondition(c, text)); }},
            {[&](RunContext& c) { return EvalListExpression(c, text).join(QLatin1Char('|')); },
             [&](RunContext& c) { return reference::EvalListExpression(c, text).join(QLatin1Char('|')); }},
            {[&](RunContext& c) { return statement(c, text, DispatchStatement); },
             [&](RunContext& c) { return statement(c, text, reference::DispatchStatement); }},
        };
        const char* const names[] = {"integer", "floating point", "string", "condition", "list", "statement"};
        static_assert(std::size(names) == std::size(evaluations));
        for (size_t which = 0; which < std::size(evaluations); ++which)
            for (int set = 0; set < 2; ++set) {
                bool cut = false;
                const QString planned = run(watchdog, planned_, plannedErrors_, evaluations[which][0], set, cut);
                const QString expected = run(watchdog, reference_, referenceErrors_, evaluations[which][1], set, cut);
                if (!cut && planned != expected) {
                    std::fprintf(stderr,
                                 "The %s evaluator, variables %d, differs from the reference:\n%s\nreference:\n%s\n",
                                 names[which], set, planned.toUtf8().constData(), expected.toUtf8().constData());
                    std::abort();
                }
            }
        // The plans end with the input, as they end with a run.
        planned_.endExtensions();
        reference_.endExtensions();
        planned_.clearVariables();
        reference_.clearVariables();
        cleanUp(desktop_);
    }

private:
    // A statement run from the sample variables: what it asked of the desktop, in order.
    QString statement(RunContext& context, const QString& text, void (*dispatch)(RunContext&, const QString&)) {
        desktop_.clearCalls();
        dispatch(context, text);
        QString calls;
        for (const std::string& call : desktop_.calls())
            calls += QString::fromStdString(call) + QLatin1Char(';');
        return calls;
    }

    QString run(Watchdog& watchdog, RunContext& context, ErrorRecorder& errors,
                const std::function<QString(RunContext&)>& evaluation, int set, bool& cut) {
        setSampleVariables(context, set);
        errors.errors.clear();
        QString value;
        watchdog.begin(context);
        try {
            value = evaluation(context);
        } catch (const std::bad_alloc&) {
            value = QStringLiteral("<out of memory>");
        }
        cut = watchdog.end() || cut;
        return outcomeOf(context, value, errors.errors);
    }

    platform::fake::FakePlatform desktop_;
    ErrorRecorder plannedErrors_, referenceErrors_;
    QMap<QString, int> keyCodes_;
    RunContext planned_, reference_;
};

// Names whose value may change from one evaluation to the next, or that act outside the run.
bool changesBetweenEvaluations(const QString& text) {
    static const char* const names[] = {"date", "get",   "post", "message", "input",     "csv",      "file",
                                        "isf",  "excel", "wb",   "var_",    "recognise", "clipboard"};
    for (const char* name : names)
        if (text.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

void EvaluateWithReference(const QString& text) {
    static Watchdog& watchdog = environment();
    static ReferenceComparer comparer;
    if (changesBetweenEvaluations(text)) return;
    comparer.compare(watchdog, text);
}

void RunScript(const QString& text) {
    static Watchdog& watchdog = environment();
    static ScriptRunner runner;
    runner.run(watchdog, text);
}

void EvaluateEverywhere(const QString& text) {
    static Watchdog& watchdog = environment();
    static Evaluator evaluator;
    evaluator.evaluate(watchdog, text);
}

} // namespace fuzz
