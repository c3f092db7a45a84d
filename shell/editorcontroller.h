// The script editor's behaviour: its colours, its edit history with Ctrl+Z and Ctrl+Y, its own keys and
// context menu, its breakpoints and the marks of a run's lines. It tells the rest of the window when the user
// changed the text or the breakpoints.
#pragma once

#include "shell/breakpoints.h"
#include "shell/edithistory.h"

#include <QObject>
#include <QString>
#include <QTextEdit>

class QMenu;
class QPoint;
class ScriptEditor;
class ScriptHighlighter;

class EditorController : public QObject {
    Q_OBJECT
public:
    explicit EditorController(ScriptEditor& editor, QObject* parent = nullptr);

    ScriptEditor& editor() const { return editor_; }
    EditHistory& history() { return history_; }

    // Shows plain script text coloured in editor, without taking it for a user edit.
    void HighlightInstructions(QTextEdit* editor, const QString& text);
    // The same in this controller's editor.
    void showText(const QString& text);
    // Shows another script, name its file ("" for none): the breakpoints of the one shown before are kept,
    // those kept for name come back.
    void showScript(const QString& name, const QString& text);
    // The script shown is now the file name (saved under another name); its breakpoints go with it.
    void renameScript(const QString& name) { breakpoints_.renameScript(name); }
    // Starts the edit history again with the text shown now.
    void resetHistory();
    // Inserts text at the caret in place of the selection, as a user edit.
    void insertAtCaret(const QString& text);
    // While ignored, changes of the text are neither recorded nor reported.
    void ignoreChanges(bool ignore);

    // A line error's statement was written on this 1-based line: the caret goes there and the line is marked
    // until the marks are cleared (nothing happens when the editor has no such line).
    void markErrorLine(int line);
    // A paused run waits before a statement of this line: the line is marked and brought into view (the
    // caret stays where the user left it).
    void markPausedLine(int line);
    void clearPausedLine();
    void clearLineMarks();

    // The breakpoints of the script shown, as 1-based lines.
    const QSet<int>& breakpoints() const { return breakpoints_.lines(); }
    // Sets or clears the breakpoint on a line (F9, a click in the margin).
    void toggleBreakpoint(int line);
    // The caret's 1-based line.
    int caretLine() const;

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
    // The breakpoints were set, cleared or moved with their lines.
    void breakpointsChanged(const QSet<int>& lines);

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
    // Any change of the text: the breakpoints follow their lines.
    void followText();
    void applyLineMarks();
    QTextEdit::ExtraSelection lineMark(int line, const QColor& colour) const;

    ScriptEditor& editor_;
    ScriptHighlighter* highlighter_ = nullptr;
    EditHistory history_;
    bool ignoring_ = false;
    Breakpoints breakpoints_;
    QString followedText_; // the text the breakpoints were last placed on (kept while there are any)
    int errorLine_ = 0;    // the marks: 0 for none
    int pausedLine_ = 0;
};
