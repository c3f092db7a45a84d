#include "debugcontrol.h"

#include "runtime/runcontext.h"

void DebugControl::arm(bool enabled, const QString& file, const QSet<int>& lines) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        file_ = file;
        lines_ = lines;
        linesChanged_ = true;
    }
    anyBreakpoint_ = enabled && !lines.isEmpty();
    pauseRequested_ = false;
    stepping_ = false;
    paused_ = false;
    resumed_ = false;
    enabled_ = enabled;
}

void DebugControl::setBreakpoints(const QSet<int>& lines) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_ = lines;
        linesChanged_ = true;
    }
    anyBreakpoint_ = enabled() && !lines.isEmpty();
}

void DebugControl::requestPause() {
    if (enabled()) pauseRequested_ = true;
}

void DebugControl::resume(bool step) {
    stepping_ = step;
    resumed_.store(true, std::memory_order_release);
}

bool DebugControl::pausesBefore(const RunContext& context, int index) {
    if (!enabled_.load(std::memory_order_relaxed)) return false;
    // Looked at before they are taken: a plain read costs less than taking them before every statement.
    const bool asked = pauseRequested_.load(std::memory_order_relaxed) && pauseRequested_.exchange(false);
    const bool stepped = stepping_.load(std::memory_order_relaxed) && stepping_.exchange(false);
    if (!asked && !stepped && !(anyBreakpoint_.load(std::memory_order_relaxed) && breakpointAt(context, index)))
        return false;
    // Paused from here on: a resume that follows the news of this pause is not lost.
    resumed_.store(false, std::memory_order_relaxed);
    paused_.store(true, std::memory_order_release);
    return true;
}

bool DebugControl::breakpointAt(const RunContext& context, int index) {
    if (context.instructions.generation() != sourcesGeneration_)
        sources_ = context.instructions.sources(sourcesGeneration_);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (linesChanged_) {
            runLines_ = lines_;
            runFile_ = file_;
            linesChanged_ = false;
        }
    }
    if (index < 0 || index >= sources_.size()) return false;
    const SourceLine& here = sources_.at(index);
    if (here.line < 1 || here.file != runFile_ || !runLines_.contains(here.line)) return false;
    // A line that holds several statements pauses before the first of them only.
    if (index == 0) return true;
    const SourceLine& before = sources_.at(index - 1);
    return before.line != here.line || before.file != here.file;
}

bool DebugControl::waitWhilePaused(RunContext& context) {
    const WaitResult result = context.waitUntil([this] { return resumed_.load(std::memory_order_acquire); }, -1);
    paused_.store(false, std::memory_order_release);
    return result == WaitResult::Done;
}
