// The instruction list shared by the GUI thread (which replaces it) and the script thread (which reads
// one statement at a time): every access takes the lock, so the worker never sees a half-built list.
#pragma once

#include <QStringList>
#include <mutex>

class InstructionList {
public:
    void replace(QStringList statements);
    QStringList snapshot() const;
    int count() const;
    // The statement at index, or false when the index is outside the list.
    bool at(int index, QString& statement) const;
    // Bumped by every replace, so that a waiting reader can tell that a new list has arrived.
    int generation() const;

private:
    mutable std::mutex mutex_;
    QStringList statements_;
    int generation_ = 0;
};
