#include "editorkeys.h"

#include <QRegularExpression>
#include <QStringList>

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
            // An if or else line lends its extra level to the next line alone: after "if(a)", "b"
            // gets four blanks and the line after it none. A "{" line gets no such level, because
            // the brace count indents what follows it.
            if (opensOneLine && trimmed.at(i) != QLatin1String("{")) depth = 1;
            if (before == QLatin1String("{"))
                ++openBraces;
            else if (before == QLatin1String("}"))
                --openBraces;
            depth += openBraces;
        }
        // The brace count drops only on the line after a "}", so the "}" line itself steps back
        // one level here to stand under its "{". A "}" without a partner gives a negative depth,
        // which adds no blanks.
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
