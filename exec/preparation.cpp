#include "preparation.h"

#include "runtime/scriptfiles.h"
#include "runtime/scriptpaths.h"

#include <QFileInfo>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// Expansion stops here: a chain of self-growing macros or insertions must not eat the memory.
constexpr int kMaxExpandedChars = 1 << 20;
static_assert(kMaxInsertedFileBytes >= 4 * qint64(kMaxExpandedChars), "a file that may fit is read whole");
constexpr int kMaxInsertions = 256;
// Each insertion reads the whole text a few times, and an inserted file too large to fit was read whole: past
// this many characters read in all, the remaining directives count as inserting for ever (a file that inserts
// itself, or hundreds of directives naming a large file, would otherwise take seconds).
constexpr qsizetype kMaxInsertionWork = qsizetype(16) << 20;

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

// In one pass, left to right: a comment runs from "/*" to the first "*/" after it, or to the end of the text.
// The text on both sides of a comment joins, so a "/" before it and a "*" after it start the next comment, as
// when the comment is cut out of the text. (Cutting out every copy of a comment's text at once, as the text was
// once prepared, took quadratic time.)
void removeBlockComments(QString& text) {
    const QLatin1String opening("/*"), closing("*/");
    qsizetype open = text.indexOf(opening);
    if (open < 0) return;
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;             // the text not yet kept or removed starts here
    qsizetype closeFrom = open + 2; // where the comment at open looks for its end
    for (;;) {
        kept.append(QStringView(text).mid(from, open - from));
        const qsizetype close = text.indexOf(closing, closeFrom);
        if (close < 0) break; // an unterminated comment runs to the end of the text
        from = close + 2;
        if (kept.endsWith(QLatin1Char('/')) && from < text.size() && text.at(from) == QLatin1Char('*')) {
            kept.chop(1);
            open = from;
            closeFrom = from + 1;
            continue;
        }
        open = text.indexOf(opening, from);
        if (open < 0) {
            kept.append(QStringView(text).mid(from));
            break;
        }
        closeFrom = open + 2;
    }
    text = kept;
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

// Views, not copies: only the statements themselves are allocated.
void splitLines(const QString& text, QStringList& list) {
    const QStringView all(text);
    for (qsizetype from = 0; from < all.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0) end = all.size();
        SplitStatements(all.mid(from, end - from).trimmed(), list);
        from = end + 1;
    }
}

// Expands #insert directives, last first; a directive whose file cannot be read, or that would go on
// inserting for ever, is left in the text, where it fails as a statement.
// The text before the first place an insertion changed holds the same directives as before, so only the rest
// is scanned again; and a directive that fails leaves the text as it was, so the next one back is taken from
// the same scan.
void expandInsertions(QString& text, const InsertReader& readInsert) {
    static const QRegularExpression directive = compile(R"(#insert\s+([^\n]+))");
    struct Directive {
        qsizetype end;
        QString whole, path;
    };
    std::vector<Directive> directives;
    QSet<QString> failed;
    int insertions = 0;
    qsizetype work = 0;
    for (qsizetype scanFrom = 0; scanFrom >= 0;) {
        for (QRegularExpressionMatchIterator it = directive.globalMatch(text, scanFrom); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            directives.push_back({match.capturedEnd(0), match.captured(0), match.captured(1)});
        }
        scanFrom = -1;
        for (auto d = directives.rbegin(); d != directives.rend(); ++d) {
            if (failed.contains(d->whole)) continue;
            QString content;
            if (insertions >= kMaxInsertions || work > kMaxInsertionWork ||
                !readInsert(ToPlatformPath(d->path.trimmed()), content)) {
                failed.insert(d->whole);
                continue;
            }
            const qsizetype hits = text.count(d->whole);
            if (text.size() + hits * (content.size() - d->whole.size()) > kMaxExpandedChars) {
                failed.insert(d->whole);
                work += content.size();
                continue;
            }
            ++insertions;
            const QString whole = d->whole;
            const qsizetype firstChange = text.indexOf(whole);
            text.replace(whole, content);
            work += text.size();
            // Directives that end before the first change stay; the scan goes on from the last of them.
            const auto changed = std::find_if(directives.begin(), directives.end(),
                                              [firstChange](const Directive& kept) { return kept.end > firstChange; });
            directives.erase(changed, directives.end());
            scanFrom = directives.empty() ? 0 : directives.back().end;
            break;
        }
    }
}

} // namespace

bool ReadInsertedFile(const QString& path, QString& text) {
    text.clear();
    if (QFileInfo(path).size() > kMaxInsertedFileBytes) return false;
    return ReadScriptFile(path, text, int(kMaxInsertedFileBytes));
}

void SplitStatements(QStringView line, QStringList& list) {
    qsizetype start = 0;
    int depth = 0;
    bool inQuotes = false;
    const qsizetype n = line.size();
    auto take = [&](qsizetype end) {
        const QStringView statement = line.mid(start, end - start).trimmed();
        if (!statement.isEmpty()) list.append(statement.toString());
    };
    for (qsizetype p = 0; p < n; ++p) {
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
