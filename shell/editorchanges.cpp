// The editor's change handling: every user edit is recorded in the edit history and marks the current
// script file as unsaved; the highlighter has already re-coloured the lines the edit touched.
#include "runtime/startupvalues.h"
#include "shell/highlighting.h"
#include "shell/mainwindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <ui_mainwindow.h>

void MainWindow::connectEditorChanges() {
    // By name, like the connection the form makes, so that the two are never doubled.
    connect(ui_->tEdt_ExecuteText, SIGNAL(textChanged()), this, SLOT(on_tEdt_ExecuteText_textChanged()),
            Qt::UniqueConnection);
}

void MainWindow::disconnectEditorChanges() {
    disconnect(ui_->tEdt_ExecuteText, SIGNAL(textChanged()), this, SLOT(on_tEdt_ExecuteText_textChanged()));
}

void MainWindow::HighlightInstructions(QTextEdit* editor, const QString& text) {
    const bool ours = editor == ui_->tEdt_ExecuteText;
    if (ours) disconnectEditorChanges();
    ShowScriptText(*editor, text);
    if (ours) connectEditorChanges();
}

void MainWindow::on_tEdt_ExecuteText_textChanged() {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    const QString text = editor->toPlainText();
    if (text == history_.currentText()) return; // a change of colours only, or back to the text shown
    disconnectEditorChanges();
    if (FileExists(desktop_, currentScriptFile_))
        // The file the text belongs to, which the list does not name after a Load from another folder.
        showStatus(QStringLiteral("<span style=\" color:#00aa00;\">") +
                   QFileInfo(currentScriptFile_).fileName().toHtmlEscaped() +
                   QStringLiteral("编辑中, [Ctrl+S]保存!</span>"));
    history_.record(text, editor->textCursor().position(), editor->verticalScrollBar()->value());
    connectEditorChanges();
    noteUnsavedText();
}
