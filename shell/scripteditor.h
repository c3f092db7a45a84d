// The script editor's widget: a text edit with a margin beside its lines that numbers them, shows the
// breakpoints (a click sets or clears one) and the line a paused run waits on.
#pragma once

#include <QSet>
#include <QTextEdit>

class ScriptEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    void setBreakpointLines(const QSet<int>& lines);
    // The 1-based line a paused run waits on; 0 for none.
    void setPausedLine(int line);
    int pausedLine() const { return pausedLine_; }

    QWidget* margin() const { return margin_; }
    // Places the margin again (its width follows the number of lines and the document's font).
    void updateMargin();
    // The 1-based line at the height y of the margin (or of the text area); 0 below the last line.
    int lineAt(int y) const;
    // Where the line is drawn in the margin; empty when it is not in view.
    QRect marginRectOfLine(int line) const;

signals:
    // A click in the margin beside a line.
    void marginClicked(int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Margin;
    friend class Margin;
    int marginWidth() const;
    void paintMargin(QPaintEvent* event);

    QWidget* margin_ = nullptr; // a Margin
    QSet<int> breakpoints_;
    int pausedLine_ = 0;
};
