#include "scripteditor.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

class ScriptEditor::Margin : public QWidget {
public:
    explicit Margin(ScriptEditor& editor) : QWidget(&editor), editor_(editor) {
        setObjectName(QStringLiteral("wgt_BreakpointMargin"));
        setToolTip(QStringLiteral("单击行号旁设置或取消断点 (F9)"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override { editor_.paintMargin(event); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int line = editor_.lineAt(event->pos().y());
        if (line > 0) emit editor_.marginClicked(line);
    }

private:
    ScriptEditor& editor_;
};

ScriptEditor::ScriptEditor(QWidget* parent) : QTextEdit(parent), margin_(new Margin(*this)) {
    const auto follow = [this] {
        updateMargin();
        margin_->update();
    };
    connect(document(), &QTextDocument::blockCountChanged, this, follow);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, margin_, QOverload<>::of(&QWidget::update));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, margin_,
            QOverload<>::of(&QWidget::update));
    // A new document layout comes with every setPlainText.
    connect(document(), &QTextDocument::contentsChanged, margin_, QOverload<>::of(&QWidget::update));
    updateMargin();
}

void ScriptEditor::setBreakpointLines(const QSet<int>& lines) {
    if (lines == breakpoints_) return;
    breakpoints_ = lines;
    margin_->update();
}

void ScriptEditor::setPausedLine(int line) {
    if (line == pausedLine_) return;
    pausedLine_ = line;
    margin_->update();
}

int ScriptEditor::marginWidth() const {
    const QFontMetrics metrics(document()->defaultFont());
    const int digits = QString::number(qMax(1, document()->blockCount())).size();
    // The numbers, and room for the mark before them.
    return metrics.horizontalAdvance(QLatin1Char('9')) * qMax(2, digits) + metrics.height() + 10;
}

void ScriptEditor::updateMargin() {
    const int width = marginWidth();
    if (viewportMargins().left() != width) setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    margin_->setGeometry(area.left(), area.top(), width, viewport()->height());
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    updateMargin();
}

int ScriptEditor::lineAt(int y) const {
    const QTextCursor cursor = cursorForPosition(QPoint(0, y));
    const QTextBlock block = cursor.block();
    if (!block.isValid()) return 0;
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    const int top = int(rect.top()) - verticalScrollBar()->value();
    if (y < top || y >= top + int(rect.height()) + 1) return 0;
    return block.blockNumber() + 1;
}

QRect ScriptEditor::marginRectOfLine(int line) const {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) return QRect();
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    const QRect shown(0, int(rect.top()) - verticalScrollBar()->value(), margin_->width(), int(rect.height()));
    return shown.intersects(margin_->rect()) ? shown : QRect();
}

void ScriptEditor::paintMargin(QPaintEvent* event) {
    QPainter painter(margin_);
    painter.fillRect(event->rect(), QColor(0xf2, 0xf2, 0xf2));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(document()->defaultFont());
    const QFontMetrics metrics(document()->defaultFont());
    const int scroll = verticalScrollBar()->value();
    const int markSize = metrics.height() - 4;
    QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    for (; block.isValid(); block = block.next()) {
        const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
        const int top = int(rect.top()) - scroll;
        if (top > margin_->height()) break;
        const int line = block.blockNumber() + 1;
        // The block's first line, where the statement starts (a long line wraps).
        const QTextLayout* layout = block.layout();
        const int lineHeight = layout && layout->lineCount() > 0 ? int(layout->lineAt(0).height()) : int(rect.height());
        const QRect mark(3, top + (lineHeight - markSize) / 2 + 1, markSize, markSize);
        if (breakpoints_.contains(line)) {
            painter.setPen(QColor(0x99, 0x10, 0x10));
            painter.setBrush(QColor(0xd8, 0x20, 0x20));
            painter.drawEllipse(mark);
        }
        if (line == pausedLine_) {
            // An arrow pointing at the line.
            QPainterPath arrow;
            arrow.moveTo(mark.left(), mark.top() + mark.height() * 0.25);
            arrow.lineTo(mark.center().x(), mark.top() + mark.height() * 0.25);
            arrow.lineTo(mark.center().x(), mark.top());
            arrow.lineTo(mark.right() + 1, mark.center().y());
            arrow.lineTo(mark.center().x(), mark.bottom() + 1);
            arrow.lineTo(mark.center().x(), mark.top() + mark.height() * 0.75);
            arrow.lineTo(mark.left(), mark.top() + mark.height() * 0.75);
            arrow.closeSubpath();
            painter.setPen(QColor(0x9a, 0x70, 0x00));
            painter.setBrush(QColor(0xff, 0xc8, 0x20));
            painter.drawPath(arrow);
        }
        painter.setPen(line == pausedLine_ ? QColor(0x30, 0x30, 0x30) : QColor(0x90, 0x90, 0x90));
        painter.drawText(QRect(markSize + 6, top, margin_->width() - markSize - 10, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
    }
}
