/*
 * Gathers lines under one mutex beside a running character count; the first append after a take
 * returns true, later ones false until take empties the batch.
 */
#include "outputbatch.h"

bool OutputBatch::append(const QString& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.lines.append(line);
    pendingChars_ += line.size();
    // The last line always stays, however long: a text of its own is never cut.
    while (pending_.lines.size() > 1 && (pending_.lines.size() > maxLines_ || pendingChars_ > maxChars_)) {
        // Subtracted while the line still exists, so the count stays the sum of the pending sizes.
        pendingChars_ -= pending_.lines.first().size();
        pending_.lines.removeFirst();
        ++pending_.dropped;
    }
    const bool tell = !told_;
    told_ = true;
    return tell;
}

bool OutputBatch::hasRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return whenFull_ == WhenFull::DropOldest || (pending_.lines.size() < maxLines_ && pendingChars_ < maxChars_);
}

OutputBatch::Chunk OutputBatch::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk chunk;
    chunk.lines.swap(pending_.lines);
    chunk.dropped = pending_.dropped;
    pending_.dropped = 0;
    pendingChars_ = 0;
    // Cleared under the lock that emptied the batch, so the next append tells again.
    told_ = false;
    return chunk;
}

void OutputBatch::reset() {
    take();
}
