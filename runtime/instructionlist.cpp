/*
 * Keeps statement texts and their source lines as two parallel lists, exchanged together under one
 * mutex while a generation number counts the exchanges. Writers prepare both lists before locking,
 * so readers wait only for a swap. beginRun records a run's id as the owner, replaceForRun swaps
 * only while that id still holds the list, and endRun clears the owner but leaves the statements
 * readable.
 */
#include "instructionlist.h"

namespace {
QVector<SourceLine> sourcesOf(const PreparedScript& script) {
    QVector<SourceLine> sources;
    sources.reserve(int(script.size()));
    for (const PreparedStatement& statement : script)
        sources.append(statement.source);
    return sources;
}
} // namespace

// Leaves owner_ alone: a run that holds the list can still replace this one through replaceForRun.
void InstructionList::replace(QStringList statements) {
    QVector<SourceLine> sources(statements.size());
    std::lock_guard<std::mutex> lock(mutex_);
    swapIn(statements, sources);
}

void InstructionList::replace(const PreparedScript& script) {
    QStringList statements = StatementTexts(script);
    QVector<SourceLine> sources = sourcesOf(script);
    std::lock_guard<std::mutex> lock(mutex_);
    swapIn(statements, sources);
}

QStringList InstructionList::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Qt shares the data until one side changes, so the copy is cheap and a later swap does not
    // alter it.
    return statements_;
}

QStringList InstructionList::snapshot(int& generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Relaxed is enough here, since swapIn counts up under the same mutex.
    generation = generation_.load(std::memory_order_relaxed);
    return statements_;
}

int InstructionList::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return statements_.size();
}

bool InstructionList::at(int index, QString& statement) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= statements_.size()) return false;
    statement = statements_.at(index);
    return true;
}

SourceLine InstructionList::sourceAt(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= sources_.size()) return {};
    return sources_.at(index);
}

QVector<SourceLine> InstructionList::sources(int& generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = generation_.load(std::memory_order_relaxed);
    return sources_;
}

void InstructionList::beginRun(int runId, const PreparedScript& script) {
    // Built before the lock is taken: the worker reads statements under it.
    QStringList statements = StatementTexts(script);
    QVector<SourceLine> sources = sourcesOf(script);
    std::lock_guard<std::mutex> lock(mutex_);
    swapIn(statements, sources);
    owner_ = runId;
}

bool InstructionList::replaceForRun(int runId, const PreparedScript& script) {
    QStringList statements = StatementTexts(script);
    QVector<SourceLine> sources = sourcesOf(script);
    std::lock_guard<std::mutex> lock(mutex_);
    // After endRun owner_ is 0, so an id of 0 would match without the first test. With run 4
    // holding the list, a late rebuild for run 3 is refused.
    if (runId == 0 || runId != owner_) return false;
    swapIn(statements, sources);
    return true;
}

void InstructionList::swapIn(QStringList& statements, QVector<SourceLine>& sources) {
    // The old list goes with the caller's locals, after the lock is released.
    statements_.swap(statements);
    sources_.swap(sources);
    generation_.fetch_add(1, std::memory_order_release);
}

void InstructionList::endRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_ = 0;
}
