#include "editorcontroller.h"

#include "shell/editorkeys.h"
#include "shell/highlighting.h"
#include "shell/scripteditor.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

EditorController::EditorController(ScriptEditor& editor, QObject* parent) : QObject(parent), editor_(editor) {
    highlighter_ = new ScriptHighlighter(editor_.document());
    SetUpScriptEditor(editor_);
    editor_.updateMargin();
    connect(&editor_, &QTextEdit::textChanged, this, &EditorController::followText);
    connect(&editor_, &ScriptEditor::marginClicked, this, &EditorController::toggleBreakpoint);
    connectEditorChanges();
    editor_.installEventFilter(this);
    editor_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&editor_, &QWidget::customContextMenuRequested, this, &EditorController::showEditorMenu);
}

void EditorController::connectEditorChanges() {
    if (ignoring_) return;
    connect(&editor_, &QTextEdit::textChanged, this, &EditorController::on_tEdt_ExecuteText_textChanged,
            Qt::UniqueConnection);
}

void EditorController::disconnectEditorChanges() {
    disconnect(&editor_, &QTextEdit::textChanged, this, &EditorController::on_tEdt_ExecuteText_textChanged);
}

void EditorController::ignoreChanges(bool ignore) {
    ignoring_ = ignore;
    if (ignore)
        disconnectEditorChanges();
    else
        connectEditorChanges();
}

void EditorController::HighlightInstructions(QTextEdit* editor, const QString& text) {
    const bool ours = editor == &editor_;
    if (ours) disconnectEditorChanges();
    ShowScriptText(*editor, text);
    if (ours) connectEditorChanges();
}

void EditorController::on_tEdt_ExecuteText_textChanged() {
    const QString text = editor_.toPlainText();
    if (text == history_.currentText()) return; // a change of colours only, or back to the text shown
    disconnectEditorChanges();
    history_.record(text, editor_.textCursor().position(), editor_.verticalScrollBar()->value());
    connectEditorChanges();
    emit edited();
}

void EditorController::resetHistory() {
    history_.reset(editor_.toPlainText());
}

void EditorController::insertAtCaret(const QString& text) {
    // Through the editor's document, so that colouring and the edit history see the change.
    QTextCursor cursor = editor_.textCursor();
    cursor.removeSelectedText();
    cursor.insertText(text);
    editor_.setTextCursor(cursor);
}

void EditorController::showText(const QString& text) {
    HighlightInstructions(&editor_, text);
}

void EditorController::showScript(const QString& name, const QString& text) {
    breakpoints_.switchScript(name, text);
    followedText_ = text; // the text shown next is no edit of the one before
    showText(text);
    editor_.setBreakpointLines(breakpoints_.lines());
    emit breakpointsChanged(breakpoints_.lines());
}

void EditorController::followText() {
    if (breakpoints_.lines().isEmpty()) return;
    const QString text = editor_.toPlainText();
    const bool moved = breakpoints_.follow(followedText_, text);
    followedText_ = text;
    if (!moved) return;
    editor_.setBreakpointLines(breakpoints_.lines());
    emit breakpointsChanged(breakpoints_.lines());
}

void EditorController::toggleBreakpoint(int line) {
    if (line < 1 || line > editor_.document()->blockCount()) return;
    if (breakpoints_.lines().isEmpty()) followedText_ = editor_.toPlainText();
    breakpoints_.toggle(line);
    editor_.setBreakpointLines(breakpoints_.lines());
    emit breakpointsChanged(breakpoints_.lines());
}

int EditorController::caretLine() const {
    return editor_.textCursor().blockNumber() + 1;
}

QTextEdit::ExtraSelection EditorController::lineMark(int line, const QColor& colour) const {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(editor_.document()->findBlockByNumber(line - 1));
    mark.format.setBackground(colour);
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

void EditorController::applyLineMarks() {
    const int lines = editor_.document()->blockCount();
    QList<QTextEdit::ExtraSelection> marks;
    if (errorLine_ >= 1 && errorLine_ <= lines) marks.append(lineMark(errorLine_, QColor(255, 215, 215)));
    if (pausedLine_ >= 1 && pausedLine_ <= lines) marks.append(lineMark(pausedLine_, QColor(255, 240, 170)));
    editor_.setExtraSelections(marks);
    editor_.setPausedLine(pausedLine_ >= 1 && pausedLine_ <= lines ? pausedLine_ : 0);
}

void EditorController::markErrorLine(int line) {
    const QTextBlock block = editor_.document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) return;
    editor_.setTextCursor(QTextCursor(block));
    editor_.ensureCursorVisible();
    errorLine_ = line;
    applyLineMarks();
}

void EditorController::markPausedLine(int line) {
    const QTextBlock block = editor_.document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) return;
    pausedLine_ = line;
    applyLineMarks();
    // Into view without moving the caret: the line's place, a little of the text around it.
    const QRect place = editor_.cursorRect(QTextCursor(block));
    QScrollBar* bar = editor_.verticalScrollBar();
    const int room = editor_.viewport()->height();
    if (place.top() < 0 || place.bottom() > room) bar->setValue(bar->value() + place.top() - room / 3);
}

void EditorController::clearPausedLine() {
    pausedLine_ = 0;
    applyLineMarks();
}

void EditorController::clearLineMarks() {
    errorLine_ = 0;
    pausedLine_ = 0;
    applyLineMarks();
}

bool EditorController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &editor_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() == Qt::ControlModifier;
    if (ctrl && key->key() == Qt::Key_Z) {
        undoEdit();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_Y) {
        redoEdit();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_Slash) {
        commentOutSelection();
        return false; // the editor sees the key too
    }
    if (key->key() == Qt::Key_Tab) {
        editor_.insertPlainText(QStringLiteral("    "));
        return true;
    }
    if (ctrl && key->key() == Qt::Key_I) {
        reindentEditor();
        return true;
    }
    return false;
}

bool EditorController::editorShowsHistory() const {
    return editor_.toPlainText() == history_.currentText();
}

void EditorController::undoEdit() {
    // After a Load the editor shows a text the history never saw: the first step back returns to the text
    // shown before it.
    if (!editorShowsHistory())
        restoreHistoryEntry(history_.entry(history_.current() - 1));
    else
        restoreHistoryEntry(history_.back());
}

void EditorController::redoEdit() {
    restoreHistoryEntry(history_.forward());
}

QMenu* EditorController::createEditorMenu() {
    QMenu* menu = editor_.createStandardContextMenu();
    // The editor's own undo and redo are off (the window keeps the history): its menu entries give way to
    // ones over that history, under the keys that walk it.
    const struct {
        const char* standard;
        const char* keys;
        void (EditorController::*step)();
        bool possible;
    } steps[] = {
        {"edit-undo", "Ctrl+Z", &EditorController::undoEdit, !editorShowsHistory() || history_.current() > 1},
        {"edit-redo", "Ctrl+Y", &EditorController::redoEdit, history_.current() < history_.count()},
    };
    for (const auto& step : steps) {
        QAction* standard = menu->findChild<QAction*>(QLatin1String(step.standard));
        if (!standard) continue;
        auto* action = new QAction(
            standard->icon(),
            standard->text().section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') + QLatin1String(step.keys), menu);
        action->setObjectName(QLatin1String(step.standard));
        action->setEnabled(step.possible);
        connect(action, &QAction::triggered, this, step.step);
        menu->insertAction(standard, action);
        menu->removeAction(standard);
        delete standard;
    }
    return menu;
}

void EditorController::showEditorMenu(const QPoint& position) {
    QMenu* menu = createEditorMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(editor_.viewport()->mapToGlobal(position));
}

void EditorController::restoreHistoryEntry(const EditHistory::Entry& entry) {
    disconnectEditorChanges();
    ShowScriptText(editor_, entry.text);
    QTextCursor cursor(editor_.document());
    cursor.setPosition(qBound(0, entry.caret, editor_.document()->characterCount() - 1));
    editor_.setTextCursor(cursor);
    editor_.verticalScrollBar()->setValue(entry.scroll);
    connectEditorChanges();
    emit textRestored();
}

void EditorController::commentOutSelection() {
    const int scroll = editor_.verticalScrollBar()->value();
    QTextCursor cursor = editor_.textCursor();
    if (cursor.hasSelection()) {
        // The selection's paragraph separators read as line feeds.
        QString selected = cursor.selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        cursor.insertText(CommentedOut(selected));
        editor_.setTextCursor(cursor);
    }
    editor_.verticalScrollBar()->setValue(scroll);
}

void EditorController::reindentEditor() {
    const QString text = editor_.toPlainText();
    if (text.split(QLatin1Char('\n')).size() <= 1) return;
    disconnectEditorChanges();
    ShowScriptText(editor_, ReindentText(text));
    connectEditorChanges();
    on_tEdt_ExecuteText_textChanged(); // recorded like any other edit
}
