#include "editorkeys.h"

#include "shell/highlighting.h"
#include "shell/mainwindow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <ui_mainwindow.h>

QString ReindentText(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= 1) return text;
    static const QRegularExpression ifLine(QStringLiteral("\\Aif\\((.*)\\).*\\z"));
    static const QRegularExpression elseLine(QStringLiteral("\\Aelse.*\\z"));
    QStringList trimmed;
    for (const QString& line : lines)
        trimmed.append(line.trimmed());

    QString result;
    int openBraces = 0; // "{" lines minus "}" lines before the current line
    for (int i = 0; i < trimmed.size(); ++i) {
        int depth = 0;
        if (i > 0) {
            const QString& before = trimmed.at(i - 1);
            const bool opensOneLine = ifLine.match(before).hasMatch() || elseLine.match(before).hasMatch();
            if (opensOneLine && trimmed.at(i) != QLatin1String("{")) depth = 1;
            if (before == QLatin1String("{"))
                ++openBraces;
            else if (before == QLatin1String("}"))
                --openBraces;
            depth += openBraces;
        }
        if (trimmed.at(i) == QLatin1String("}")) --depth;
        for (int d = 0; d < depth; ++d)
            result += QLatin1String("    ");
        result += trimmed.at(i);
        result += QLatin1Char('\n');
    }
    return result;
}

QString CommentedOut(const QString& selection) {
    if (selection.split(QLatin1Char('\n')).size() < 2) return QStringLiteral("//") + selection;
    return QStringLiteral("/*\r\n") + selection + QStringLiteral("\r\n*/");
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui_->tEdt_ExecuteText) return QMainWindow::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress) return false;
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
        ui_->tEdt_ExecuteText->insertPlainText(QStringLiteral("    "));
        return true;
    }
    if (ctrl && key->key() == Qt::Key_I) {
        reindentEditor();
        return true;
    }
    return false;
}

bool MainWindow::editorShowsHistory() const {
    return ui_->tEdt_ExecuteText->toPlainText() == history_.currentText();
}

void MainWindow::undoEdit() {
    // After a Load the editor shows a text the history never saw: the first step back returns to the text
    // shown before it.
    if (!editorShowsHistory())
        restoreHistoryEntry(history_.entry(history_.current() - 1));
    else
        restoreHistoryEntry(history_.back());
}

void MainWindow::redoEdit() {
    restoreHistoryEntry(history_.forward());
}

QMenu* MainWindow::createEditorMenu() {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    QMenu* menu = editor->createStandardContextMenu();
    // The editor's own undo and redo are off (the window keeps the history): its menu entries give way to
    // ones over that history, under the keys that walk it.
    const struct {
        const char* standard;
        const char* keys;
        void (MainWindow::*step)();
        bool possible;
    } steps[] = {
        {"edit-undo", "Ctrl+Z", &MainWindow::undoEdit, !editorShowsHistory() || history_.current() > 1},
        {"edit-redo", "Ctrl+Y", &MainWindow::redoEdit, history_.current() < history_.count()},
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

void MainWindow::showEditorMenu(const QPoint& position) {
    QMenu* menu = createEditorMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ui_->tEdt_ExecuteText->viewport()->mapToGlobal(position));
}

void MainWindow::restoreHistoryEntry(const EditHistory::Entry& entry) {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    disconnectEditorChanges();
    ShowScriptText(*editor, entry.text);
    QTextCursor cursor(editor->document());
    cursor.setPosition(qBound(0, entry.caret, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(entry.scroll);
    connectEditorChanges();
    noteUnsavedText();
}

void MainWindow::commentOutSelection() {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    const int scroll = editor->verticalScrollBar()->value();
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        // The selection's paragraph separators read as line feeds.
        QString selected = cursor.selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        cursor.insertText(CommentedOut(selected));
        editor->setTextCursor(cursor);
    }
    editor->verticalScrollBar()->setValue(scroll);
}

void MainWindow::reindentEditor() {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    const QString text = editor->toPlainText();
    if (text.split(QLatin1Char('\n')).size() <= 1) return;
    disconnectEditorChanges();
    ShowScriptText(*editor, ReindentText(text));
    connectEditorChanges();
    on_tEdt_ExecuteText_textChanged(); // recorded like any other edit
}
