// The output pane of the window: printf lines arrive in chunks, the pane keeps the latest lines (the
// oldest give way to one marker line) and follows new output unless the user has scrolled up.
#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

// Lines the window's pane keeps: enough to look back over a run, few enough that a chunk of them is laid
// out well within the time between two chunks.
constexpr int kOutputPaneLines = 3000;

class OutputPane {
public:
    explicit OutputPane(QTextEdit& edit, int maxLines = kOutputPaneLines);

    void clear();
    // Appends the lines of one chunk; droppedBefore lines were dropped before they reached the pane.
    void append(const QStringList& lines, qint64 droppedBefore = 0);

    int maxLines() const { return maxLines_; }
    // The first line of the pane once lines have been dropped.
    static QString MarkerText(qint64 dropped);

private:
    QTextEdit& edit_;
    const int maxLines_;
    qint64 dropped_ = 0;
    bool hasMarker_ = false;
};
