#include "runcontext.h"

#include <algorithm>
#include <chrono>
#include <thread>

RunContext::RunContext(platform::Platform& desktop, RunEmitter& emitter, const Language& language)
    : desktop(desktop), emitter(emitter), language(language) {}

RunContext::~RunContext() = default;

void RunContext::clearVariables() {
    variables.clearValues();
}

QString RunContext::inputAnswer() const {
    std::lock_guard<std::mutex> lock(inputAnswerLock_);
    return inputAnswer_;
}

void RunContext::setInputAnswer(const QString& text) {
    std::lock_guard<std::mutex> lock(inputAnswerLock_);
    inputAnswer_ = text;
}

void RunContext::ReportLineError(int statementIndex, const QString& text) {
    LineError error;
    error.statementIndex = statementIndex;
    error.source = instructions.sourceAt(statementIndex);
    error.message = text;
    emitter.lineError(error);
    ++lineErrorCount;
    running = false;
}

void RunContext::endRunNow() {
    state.endRunNow = true;
    running = false;
}

WaitResult RunContext::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // Short slices keep a stop request's answer well under the 100 ms a user notices.
    constexpr auto kSlice = std::chrono::milliseconds(10);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // A wait begun during a run ends when the run is stopped. One begun after the statement's own line error
    // (a keyboard statement finishing its repetitions) ends only on a stop request, which clears waitEnabled.
    const bool begunRunning = running;
    if (begunRunning) waitEnabled = true;
    for (;;) {
        if (done && done()) return WaitResult::Done;
        if (!waitEnabled || (begunRunning && !running)) return WaitResult::Stopped;
        if (instantWaits) return timeoutMs >= 0 ? WaitResult::TimedOut : WaitResult::Stopped;
        const auto now = Clock::now();
        if (timeoutMs >= 0 && now >= deadline) return WaitResult::TimedOut;
        const auto slice = timeoutMs < 0 ? kSlice : std::min<Clock::duration>(kSlice, deadline - now);
        std::this_thread::sleep_for(slice);
    }
}

void RunContext::endExtensions() {
    // Moved out first, so that an extension's end may not find itself (or make a new one) in the list.
    auto ending = std::move(extensions_);
    extensions_.clear();
    lastExtensionType_ = nullptr;
    lastExtension_ = nullptr;
    for (auto& entry : ending)
        entry.second->endRun(*this);
    evaluatorCache.reset();
    variables.dropSlots();
}
