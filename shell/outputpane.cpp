#include "outputpane.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

OutputPane::OutputPane(QTextEdit& edit, int maxLines) : edit_(edit), maxLines_(maxLines < 1 ? 1 : maxLines) {
    // Output is never undone; an undo record of every chunk would keep all of it in memory.
    edit_.document()->setUndoRedoEnabled(false);
}

QString OutputPane::MarkerText(qint64 dropped) {
    return QStringLiteral("…… 已省略较早的 %1 行输出 ……").arg(dropped);
}

void OutputPane::clear() {
    edit_.clear();
    dropped_ = 0;
    hasMarker_ = false;
}

void OutputPane::append(const QStringList& lines, qint64 droppedBefore) {
    if (lines.isEmpty() && droppedBefore == 0) return;
    QScrollBar* bar = edit_.verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();
    QTextDocument* document = edit_.document();

    // A chunk that alone fills the pane replaces it: nothing shown before would stay anyway.
    if (lines.size() >= maxLines_) {
        const int skipped = lines.size() - maxLines_;
        const qint64 dropped = dropped_ + (document->blockCount() - 1 - (hasMarker_ ? 1 : 0)) + skipped + droppedBefore;
        dropped_ = dropped;
        hasMarker_ = true;
        edit_.setPlainText(MarkerText(dropped) + QLatin1Char('\n') +
                           QStringList(lines.mid(skipped)).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        if (follow) {
            document->documentLayout()->documentSize();
            bar->setValue(bar->maximum());
        }
        return;
    }
    // Always at the end, wherever the user has put the caret: a chunk is never split into earlier text.
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    if (!lines.isEmpty()) end.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // Lines are the blocks before the empty one after the last line end, less the marker.
    const int shown = document->blockCount() - 1 - (hasMarker_ ? 1 : 0);
    const int excess = shown > maxLines_ ? shown - maxLines_ : 0;
    if (excess > 0 || droppedBefore > 0) {
        QTextCursor head(document);
        head.movePosition(QTextCursor::Start);
        const int remove = excess + (hasMarker_ ? 1 : 0);
        if (remove > 0) {
            head.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, remove);
            head.removeSelectedText();
        }
        dropped_ += excess + droppedBefore;
        head.insertText(MarkerText(dropped_) + QLatin1Char('\n'));
        hasMarker_ = true;
    }
    end.endEditBlock();
    if (follow) {
        document->documentLayout()->documentSize(); // lays the new lines out, so that the range is known
        bar->setValue(bar->maximum());
    }
}
