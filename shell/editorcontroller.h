// The script editor's behaviour: its colours, its edit history with Ctrl+Z and Ctrl+Y, its own keys and
// context menu. It tells the rest of the window when the user changed the text.
#pragma once

#include "shell/edithistory.h"

#include <QObject>
#include <QString>

class QMenu;
class QPoint;
class QTextEdit;
class ScriptHighlighter;

class EditorController : public QObject {
    Q_OBJECT
public:
    explicit EditorController(QTextEdit& editor, QObject* parent = nullptr);

    QTextEdit& editor() const { return editor_; }
    EditHistory& history() { return history_; }

    // Shows plain script text coloured in editor, without taking it for a user edit.
    void HighlightInstructions(QTextEdit* editor, const QString& text);
    // The same in this controller's editor.
    void showText(const QString& text) { HighlightInstructions(&editor_, text); }
    // Starts the edit history again with the text shown now.
    void resetHistory();
    // Inserts text at the caret in place of the selection, as a user edit.
    void insertAtCaret(const QString& text);
    // While ignored, changes of the text are neither recorded nor reported.
    void ignoreChanges(bool ignore);

    // A line error's statement was written on this 1-based line: the caret goes there and the line is marked
    // until the marks are cleared (nothing happens when the editor has no such line).
    void markErrorLine(int line);
    void clearLineMarks();

    // The editor's context menu, its undo and redo over the edit history; the caller owns it.
    QMenu* createEditorMenu();

    // A change of the editor's text: recorded in the history and reported as edited() unless the text is
    // the one the history shows.
    void on_tEdt_ExecuteText_textChanged();

signals:
    // The user changed the text; the change is in the history.
    void edited();
    // Undo or redo put another text of the history into the editor.
    void textRestored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreHistoryEntry(const EditHistory::Entry& entry);
    bool editorShowsHistory() const; // the editor shows the history's current entry (not a loaded text)
    void undoEdit();                 // Ctrl+Z and the editor menu's undo
    void redoEdit();                 // Ctrl+Y and its redo
    void showEditorMenu(const QPoint& position);
    void reindentEditor();
    void commentOutSelection();
    void connectEditorChanges();
    void disconnectEditorChanges();

    QTextEdit& editor_;
    ScriptHighlighter* highlighter_ = nullptr;
    EditHistory history_;
    bool ignoring_ = false;
};
