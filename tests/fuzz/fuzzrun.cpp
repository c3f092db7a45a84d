#include "fuzzrun.h"

#include "builtins/desktop/keycodes.h"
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
#include "support/silentemitter.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace fuzz {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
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
        context_ = &context;
        startedAt_ = Clock::now();
        context.running = true;
    }
    void end() {
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = nullptr;
    }

private:
    void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex_);
            if (context_ && Clock::now() - startedAt_ > std::chrono::milliseconds(kMaxRunMs)) {
                context_->running = false;
                context_->waitEnabled = false;
            }
        }
    }
    std::mutex mutex_;
    RunContext* context_ = nullptr;
    Clock::time_point startedAt_;
};

// A scripted desktop small enough to grab quickly, with a window and two processes to find.
void setUpDesktop(platform::fake::FakePlatform& desktop) {
    desktop.screenWidth = 160;
    desktop.screenHeight = 120;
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
        setUpDesktop(desktop_);
        QObject::connect(
            &thread_, &QInstructionThread::Signal_StepNum, &thread_,
            [this](int steps, int) {
                if (steps > kMaxSteps) thread_.requestStop();
            },
            Qt::DirectConnection);
        // refresh rebuilds the list from the input, as the window does from its editor.
        QObject::connect(
            &thread_, &QInstructionThread::Signal_RefreshInstructions, &thread_,
            [this](int runId) {
                const InsertReader none = [](const QString&, QString&) { return false; };
                thread_.instructions().replaceForRun(runId, PrepareRefreshInstructions(source_, none));
            },
            Qt::DirectConnection);
    }

    void run(Watchdog& watchdog, const QString& text) {
        source_ = text;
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
};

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
            setVariables();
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
    void setVariables() {
        context_.clearVariables();
        context_.state = RunState{};
        context_.expressionDepth = 0;
        context_.stringVars.insert(QStringLiteral("s"), QStringLiteral("a,b;c 1"));
        context_.stringVars.insert(QStringLiteral("t"), QStringLiteral("12"));
        context_.intVars.insert(QStringLiteral("i"), 7);
        context_.intVars.insert(QStringLiteral("n"), -2147483647 - 1);
        context_.doubleVars.insert(QStringLiteral("d"), 2.5);
        context_.listVars.insert(QStringLiteral("l"), {QStringLiteral("x"), QStringLiteral("12"), QString()});
    }

    platform::fake::FakePlatform desktop_;
    SilentEmitter emitter_;
    QMap<QString, int> keyCodes_;
    RunContext context_;
};

} // namespace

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
