#include "errorline.h"

#include <QColor>
#include <QTextBlock>
#include <QTextEdit>

RunSource EditorRunSource(const QString& untrimmedText, const QString& scriptFile) {
    int skipped = 0;
    for (const QChar c : untrimmedText) {
        if (!c.isSpace()) break;
        if (c == QLatin1Char('\n')) ++skipped;
    }
    return {{scriptFile, 1 + skipped}, true};
}

bool MarkErrorLine(QTextEdit& editor, int line) {
    const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) return false;
    QTextCursor cursor(block);
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
    QTextEdit::ExtraSelection mark;
    mark.cursor = cursor;
    mark.format.setBackground(QColor(255, 215, 215));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    editor.setExtraSelections({mark});
    return true;
}

void ClearErrorLine(QTextEdit& editor) {
    editor.setExtraSelections({});
}
