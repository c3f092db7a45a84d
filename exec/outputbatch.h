// The printf lines of a run on their way from the script thread to whoever shows them, in chunks: the
// receiver is told once and takes everything that has gathered, so output never queues up as events.
#pragma once

#include <QStringList>
#include <mutex>

class OutputBatch {
public:
    // What a full batch does with more lines: the window drops the oldest (its pane keeps only the
    // latest lines anyway), a terminal run waits until its reader has taken them.
    enum class WhenFull { DropOldest, Wait };

    struct Chunk {
        QStringList lines;
        qint64 dropped = 0; // lines that were dropped before the first of these
    };

    explicit OutputBatch(int maxLines = 10000, qint64 maxChars = 8 << 20) : maxLines_(maxLines), maxChars_(maxChars) {}

    void setWhenFull(WhenFull mode) { whenFull_ = mode; }
    WhenFull whenFull() const { return whenFull_; }

    // Adds a line; true when the receiver has not been told since it last took the batch (tell it now).
    bool append(const QString& line);
    // Whether a line may be added without dropping one (always true when dropping).
    bool hasRoom() const;
    // Everything gathered since the last take.
    Chunk take();
    // Forgets everything (a new run starts).
    void reset();

private:
    mutable std::mutex mutex_;
    Chunk pending_;
    qint64 pendingChars_ = 0;
    bool told_ = false;
    const int maxLines_;
    const qint64 maxChars_;
    WhenFull whenFull_ = WhenFull::DropOldest;
};
