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

// The text being prepared, with the place every character was written: statements cut from it name the file
// and line of their first character, through comments, macros, joined lines and insertions.
struct Origin {
    qint32 file; // index into the preparation's files
    qint32 line; // 1-based
};

struct TrackedText {
    QString text;
    std::vector<Origin> origins; // one for each character of text
    QStringList files;           // 0: the text itself, then the inserted files in the order they were first read

    void appendPart(const TrackedText& from, qsizetype start, qsizetype length) {
        text.append(QStringView(from.text).mid(start, length));
        origins.insert(origins.end(), from.origins.begin() + start, from.origins.begin() + start + length);
    }
};

// Lines counted from startLine; a line feed belongs to the line it ends.
std::vector<Origin> originsOf(const QString& text, qint32 file, qint32 startLine = 1) {
    std::vector<Origin> origins(size_t(text.size()));
    qint32 line = startLine;
    for (qsizetype i = 0; i < text.size(); ++i) {
        origins[size_t(i)] = {file, line};
        if (text.at(i) == QLatin1Char('\n')) ++line;
    }
    return origins;
}

// Every occurrence of needle, left to right and not overlapping, as QString::replace finds them, becomes with.
// The characters put in come from withOrigins when it is given (an inserted file's own lines); otherwise they are
// all written where the needle stood (a macro's value, at the place it is used).
void replaceAll(TrackedText& tracked, const QString& needle, const QString& with,
                const std::vector<Origin>* withOrigins = nullptr) {
    if (needle.isEmpty()) return;
    qsizetype at = tracked.text.indexOf(needle);
    if (at < 0) return;
    TrackedText out;
    out.files = std::move(tracked.files);
    out.text.reserve(tracked.text.size());
    out.origins.reserve(tracked.origins.size());
    qsizetype from = 0;
    for (; at >= 0; at = tracked.text.indexOf(needle, from)) {
        out.appendPart(tracked, from, at - from);
        out.text.append(with);
        if (withOrigins)
            out.origins.insert(out.origins.end(), withOrigins->begin(), withOrigins->end());
        else
            out.origins.insert(out.origins.end(), size_t(with.size()), tracked.origins[size_t(at)]);
        from = at + needle.size();
    }
    out.appendPart(tracked, from, tracked.text.size() - from);
    tracked = std::move(out);
}

void trim(TrackedText& tracked) {
    const QStringView all(tracked.text);
    const QStringView kept = all.trimmed();
    if (kept.size() == all.size()) return;
    TrackedText out;
    out.files = std::move(tracked.files);
    out.appendPart(tracked, kept.isEmpty() ? 0 : kept.data() - all.data(), kept.size());
    tracked = std::move(out);
}

// The markers are as long as the comments they stand for ("：" is one character), so every character keeps its
// place.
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
void removeBlockComments(TrackedText& tracked) {
    const QString& text = tracked.text;
    const QLatin1String opening("/*"), closing("*/");
    qsizetype open = text.indexOf(opening);
    if (open < 0) return;
    TrackedText kept;
    kept.files = tracked.files;
    kept.text.reserve(text.size());
    kept.origins.reserve(tracked.origins.size());
    qsizetype from = 0;             // the text not yet kept or removed starts here
    qsizetype closeFrom = open + 2; // where the comment at open looks for its end
    for (;;) {
        kept.appendPart(tracked, from, open - from);
        const qsizetype close = text.indexOf(closing, closeFrom);
        if (close < 0) break; // an unterminated comment runs to the end of the text
        from = close + 2;
        if (kept.text.endsWith(QLatin1Char('/')) && from < text.size() && text.at(from) == QLatin1Char('*')) {
            kept.text.chop(1);
            kept.origins.pop_back();
            open = from;
            closeFrom = from + 1;
            continue;
        }
        open = text.indexOf(opening, from);
        if (open < 0) {
            kept.appendPart(tracked, from, text.size() - from);
            break;
        }
        closeFrom = open + 2;
    }
    tracked = std::move(kept);
}

// Directives at the very top of the text; the value is trimmed and cut at "//" before the run, and
// taken as written with ";" as line breaks by refresh.
enum class MacroValues { BeforeRun, Refresh };

void substituteMacros(TrackedText& tracked, MacroValues mode) {
    static const QRegularExpression directive = compile(R"(\A([\s\n]?#define\s+(\S+)\s+([^\n]+)\n))");
    static const QRegularExpression valueComment = compile("//.*");
    for (;;) {
        const QRegularExpressionMatch m = directive.match(tracked.text);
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
        replaceAll(tracked, line, QString());
        if (!name.isEmpty() && name != value) {
            // Macros that grow the text without end are stopped; what is left stays as statements.
            const qsizetype hits = tracked.text.count(name);
            if (tracked.text.size() + hits * (value.size() - name.size()) > kMaxExpandedChars) return;
            replaceAll(tracked, name, value);
        }
    }
}

// Cuts one trimmed line into statements, handing each on as a view into the line.
template <class Take> void splitStatements(QStringView line, Take take) {
    qsizetype start = 0;
    int depth = 0;
    bool inQuotes = false;
    const qsizetype n = line.size();
    auto cut = [&](qsizetype end) {
        const QStringView statement = line.mid(start, end - start).trimmed();
        if (!statement.isEmpty()) take(statement);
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
            cut(p);
            start = p + 1;
            inQuotes = false;
        } else if (!inQuotes && c == '/' && p + 1 < n && line.at(p + 1) == '/') {
            cut(p);
            return; // the rest of the line is a comment
        }
        if (p == n - 1) cut(n);
    }
}

// Views, not copies: only the statements themselves are allocated. A statement is written where its first
// character was.
PreparedScript splitLines(const TrackedText& tracked) {
    PreparedScript script;
    const QStringView all(tracked.text);
    for (qsizetype from = 0; from < all.size();) {
        qsizetype end = tracked.text.indexOf(QLatin1Char('\n'), from);
        if (end < 0) end = all.size();
        splitStatements(all.mid(from, end - from).trimmed(), [&](QStringView statement) {
            const Origin origin = tracked.origins[size_t(statement.data() - all.data())];
            script.push_back({statement.toString(), {tracked.files.at(origin.file), origin.line}});
        });
        from = end + 1;
    }
    return script;
}

// Expands #insert directives, last first; a directive whose file cannot be read, or that would go on
// inserting for ever, is left in the text, where it fails as a statement.
// The text before the first place an insertion changed holds the same directives as before, so only the rest
// is scanned again; and a directive that fails leaves the text as it was, so the next one back is taken from
// the same scan.
void expandInsertions(TrackedText& tracked, const InsertReader& readInsert) {
    static const QRegularExpression directive = compile(R"(#insert\s+([^\n]+))");
    struct Directive {
        qsizetype end;
        QString whole, path;
    };
    const QString& text = tracked.text;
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
            const QString path = ToPlatformPath(d->path.trimmed());
            if (insertions >= kMaxInsertions || work > kMaxInsertionWork || !readInsert(path, content)) {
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
            qsizetype file = tracked.files.indexOf(path);
            if (file < 0) {
                file = tracked.files.size();
                tracked.files.append(path);
            }
            const std::vector<Origin> contentOrigins = originsOf(content, qint32(file));
            replaceAll(tracked, whole, content, &contentOrigins);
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

TrackedText trackedSource(const QString& source, const SourceLine& start) {
    TrackedText tracked;
    tracked.text = source;
    tracked.origins = originsOf(source, 0, std::max(start.line, 1));
    tracked.files.append(start.file);
    return tracked;
}

} // namespace

bool ReadInsertedFile(const QString& path, QString& text) {
    text.clear();
    if (QFileInfo(path).size() > kMaxInsertedFileBytes) return false;
    return ReadScriptFile(path, text, int(kMaxInsertedFileBytes));
}

void SplitStatements(QStringView line, QStringList& list) {
    splitStatements(line, [&list](QStringView statement) { list.append(statement.toString()); });
}

PreparedScript PrepareInstructions(const QString& source, const SourceLine& start) {
    TrackedText tracked = trackedSource(source, start);
    replaceCommentMarkers(tracked.text);
    removeBlockComments(tracked);
    substituteMacros(tracked, MacroValues::BeforeRun);
    return splitLines(tracked);
}

PreparedScript PrepareRefreshInstructions(const QString& source, const InsertReader& readInsert,
                                          const SourceLine& start) {
    TrackedText tracked = trackedSource(source, start);
    trim(tracked);
    // Comments are removed as before a run, so that statement numbers stay the same after refresh.
    replaceCommentMarkers(tracked.text);
    removeBlockComments(tracked);
    substituteMacros(tracked, MacroValues::Refresh);
    expandInsertions(tracked, readInsert);
    return splitLines(tracked);
}
