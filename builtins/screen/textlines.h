// The text lines of a prepared image, cut as TakeFirstLine and DropFirstLine cut them, for as long as the
// rest of the image is at least 7 rows high; rows are classified once instead of copying the rest each time.
#pragma once

#include <QImage>
#include <vector>

class TextLines {
public:
    static constexpr int kMinimumHeight = 7;

    // image: the prepared picture (its borders cut, whitened as the caller needs).
    explicit TextLines(const QImage& image);

    // Whether the rest (W) is still high enough for another line.
    bool atLine() const { return height_ - top_ >= kMinimumHeight; }
    // TakeFirstLine(W).
    QImage line() const;
    // W becomes CutBorderTop(DropFirstLine(W)).
    void next();

private:
    int firstInkRow(int from) const; // at or after from; -1 when none
    int firstBlankRow(int from) const;

    QImage image_;
    std::vector<bool> rowHasInk_;
    int height_ = 0;
    int top_ = 0; // W is the rows from top_ down
};
