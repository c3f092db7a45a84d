#include "preparation.h"

#include "runtime/scriptpaths.h"

#include <QRegularExpression>

namespace {

// Expansion stops here: a chain of self-growing macros or insertions must not eat the memory.
constexpr int kMaxExpandedChars = 1 << 20;
constexpr int kMaxInsertions = 256;

QRegularExpression compile(const char* pattern) {
    // \s and \S as the language has always meant them: every Unicode blank (the ideographic space too).
    QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::DotMatchesEverythingOption |
                                                          QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

void replaceCommentMarkers(QString& text) {
    static const QRegularExpression lineMarker = compile("#[:：]");
    text.replace(lineMarker, QStringLiteral("//"));
    text.replace(QStringLiteral("#["), QStringLiteral("/*"));
    text.replace(QStringLiteral("#]"), QStringLiteral("*/"));
}

void removeBlockComments(QString& text) {
    for (;;) {
        const int open = text.indexOf(QStringLiteral("/*"));
        if (open < 0) return;
        const int close = text.indexOf(QStringLiteral("*/"), open + 2);
        if (close < 0) {
            text.truncate(open); // an unterminated comment runs to the end of the text
            return;
        }
        const QString comment = text.mid(open, close + 2 - open);
        text.replace(comment, QString()); // every occurrence of exactly this comment
    }
}

// Directives at the very top of the text; the value is trimmed and cut at "//" before the run, and
// taken as written with ";" as line breaks by refresh.
enum class MacroValues { BeforeRun, Refresh };

void substituteMacros(QString& text, MacroValues mode) {
    static const QRegularExpression directive = compile(R"(\A([\s\n]?#define\s+(\S+)\s+([^\n]+)\n))");
    static const QRegularExpression valueComment = compile("//.*");
    for (;;) {
        const QRegularExpressionMatch m = directive.match(text);
        if (!m.hasMatch()) return;
        const QString line = m.captured(1);
        QString value = m.captured(3);
        QString name = m.captured(2);
        if (mode == MacroValues::BeforeRun) {
            value.replace(valueComment, QString());
            value = value.trimmed();
            name = name.trimmed();
        } else {
            value.replace(';', '\n');
        }
        text.replace(line, QString());
        if (!name.isEmpty() && name != value) {
            // Macros that grow the text without end are stopped; what is left stays as statements.
            const qsizetype hits = text.count(name);
            if (text.size() + hits * (value.size() - name.size()) > kMaxExpandedChars) return;
            text.replace(name, value);
        }
    }
}

void splitLines(const QString& text, QStringList& list) {
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        SplitStatements(line.trimmed(), list);
}

// Expands #insert directives, last first; a directive whose file cannot be read, or that would go on
// inserting for ever, is left in the text, where it fails as a statement.
void expandInsertions(QString& text, const InsertReader& readInsert) {
    static const QRegularExpression directive = compile(R"(#insert\s+([^\n]+))");
    QStringList failed;
    int insertions = 0;
    for (;;) {
        QRegularExpressionMatch chosen;
        QRegularExpressionMatchIterator it = directive.globalMatch(text);
        QList<QRegularExpressionMatch> all;
        while (it.hasNext())
            all.append(it.next());
        for (int i = all.size() - 1; i >= 0; --i)
            if (!failed.contains(all[i].captured(0))) {
                chosen = all[i];
                break;
            }
        if (!chosen.hasMatch()) return;
        const QString whole = chosen.captured(0);
        const QString path = ToPlatformPath(chosen.captured(1).trimmed());
        QString inserted;
        if (insertions >= kMaxInsertions || !readInsert(path, inserted)) {
            failed.append(whole);
            continue;
        }
        const qsizetype hits = text.count(whole);
        if (text.size() + hits * (inserted.size() - whole.size()) > kMaxExpandedChars) {
            failed.append(whole);
            continue;
        }
        ++insertions;
        text.replace(whole, inserted);
    }
}

} // namespace

void SplitStatements(const QString& line, QStringList& list) {
    int start = 0;
    int depth = 0;
    bool inQuotes = false;
    const int n = line.size();
    auto take = [&](int end) {
        const QString statement = line.mid(start, end - start).trimmed();
        if (!statement.isEmpty()) list.append(statement);
    };
    for (int p = 0; p < n; ++p) {
        const QChar c = line.at(p);
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == '(') {
            ++depth;
        } else if (!inQuotes && c == ')') {
            --depth;
        } else if (!inQuotes && depth == 0 && c == ';') {
            take(p);
            start = p + 1;
            inQuotes = false;
        } else if (!inQuotes && c == '/' && p + 1 < n && line.at(p + 1) == '/') {
            take(p);
            return; // the rest of the line is a comment
        }
        if (p == n - 1) take(n);
    }
}

QStringList PrepareInstructions(const QString& source) {
    QString text = source;
    replaceCommentMarkers(text);
    removeBlockComments(text);
    substituteMacros(text, MacroValues::BeforeRun);
    QStringList list;
    splitLines(text, list);
    return list;
}

QStringList PrepareRefreshInstructions(const QString& source, const InsertReader& readInsert) {
    QString text = source.trimmed();
    // Comments are removed as before a run, so that statement numbers stay the same after refresh.
    replaceCommentMarkers(text);
    removeBlockComments(text);
    substituteMacros(text, MacroValues::Refresh);
    expandInsertions(text, readInsert);
    QStringList list;
    splitLines(text, list);
    return list;
}
