#include "instructionlist.h"

void InstructionList::replace(QStringList statements) {
    std::lock_guard<std::mutex> lock(mutex_);
    statements_.swap(statements);
    generation_.fetch_add(1, std::memory_order_release);
}

QStringList InstructionList::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return statements_;
}

QStringList InstructionList::snapshot(int& generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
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

void InstructionList::beginRun(int runId, QStringList statements) {
    std::lock_guard<std::mutex> lock(mutex_);
    statements_.swap(statements);
    generation_.fetch_add(1, std::memory_order_release);
    owner_ = runId;
}

bool InstructionList::replaceForRun(int runId, QStringList statements) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (runId == 0 || runId != owner_) return false;
    statements_.swap(statements);
    generation_.fetch_add(1, std::memory_order_release);
    return true;
}

void InstructionList::endRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_ = 0;
}
