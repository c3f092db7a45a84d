// The instruction list shared by the GUI thread (which replaces it) and the script thread (which reads
// one statement at a time): every access takes the lock, so the worker never sees a half-built list.
#pragma once

#include "runtime/preparedscript.h"

#include <QStringList>
#include <QVector>
#include <atomic>
#include <mutex>

class InstructionList {
public:
    void replace(QStringList statements); // statements without a known source
    void replace(const PreparedScript& script);
    QStringList snapshot() const;
    // The list with its generation, read together.
    QStringList snapshot(int& generation) const;
    int count() const;
    // The statement at index, or false when the index is outside the list.
    bool at(int index, QString& statement) const;
    // Where the statement at index was written; empty when the index is outside the list.
    SourceLine sourceAt(int index) const;
    // Where every statement was written, with the list's generation, read together.
    QVector<SourceLine> sources(int& generation) const;
    // Bumped by every replace, so that a waiting reader can tell that a new list has arrived, and a reader
    // that keeps a copy that its copy is still the list. Read without the lock.
    int generation() const { return generation_.load(std::memory_order_acquire); }

    // A run takes the list with its id; a rebuilt list is taken only for the run that holds it, and not
    // at all once that run has ended, so a late rebuild of an earlier run never reaches a new one.
    void beginRun(int runId, const PreparedScript& script);
    bool replaceForRun(int runId, const PreparedScript& script);
    void endRun();

private:
    void swapIn(QStringList& statements, QVector<SourceLine>& sources); // under the lock
    mutable std::mutex mutex_;
    QStringList statements_;
    QVector<SourceLine> sources_; // one for each statement
    std::atomic<int> generation_{0};
    int owner_ = 0; // the run that holds the list; 0 when none does
};
