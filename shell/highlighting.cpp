#include "highlighting.h"

#include "exec/language.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
    QString mustContain; // a match always contains this text: lines without it skip the rule
};

QString threeGroupTemplate(const QString& colour) {
    // Group 1 is the keyword with its "(", group 2 the arguments in grey and group 3 the ")". The
    // style attributes use single quotes because the string rule, which runs later over this
    // markup, looks for double quotes.
    return QStringLiteral("<span><span style='color:%1;'>\\1</span></span>"
                          "<span><span style='color:#4F4F4F;'>\\2</span></span>"
                          "<span><span style='color:%1;'>\\3</span></span>")
        .arg(colour);
}

QString oneGroupTemplate(const QString& colour) {
    return QStringLiteral("<span><span style='color:%1;'>\\1</span></span>").arg(colour);
}

// The literal text every call of a keyword holds: the keyword's name (after any character class) and "(".
QString callLiteral(const QString& keyword) {
    // Only the text after a character class is literal: "[ab]cd" gives "cd(". A keyword that ends
    // with its class leaves nothing, and "wb" is used instead.
    const int classEnd = keyword.indexOf(QLatin1Char(']'));
    const QString tail = classEnd >= 0 ? keyword.mid(classEnd + 1) : keyword;
    return tail.isEmpty() ? QStringLiteral("wb") : tail + QLatin1Char('(');
}

// A three-group rule for every keyword of a run, in rank order.
void addCallRun(std::vector<Rule>& rules, const char* colour, const char* argumentGroup,
                const std::vector<HighlightEntry>& entries) {
    for (const HighlightEntry& entry : entries) {
        const QString keyword = QString::fromLatin1(entry.keyword);
        // Entries flagged for empty arguments also match "()"; the run's own group needs at least
        // one character between the parentheses.
        const QString group = entry.emptyArguments ? QStringLiteral("[^\\n]*") : QString::fromLatin1(argumentGroup);
        const QString pattern = QStringLiteral("(\\b%1\\()(%2)(\\))").arg(keyword, group);
        rules.push_back(
            {QRegularExpression(pattern), threeGroupTemplate(QString::fromLatin1(colour)), callLiteral(keyword)});
    }
}

void addOneGroup(std::vector<Rule>& rules, const QString& pattern, const char* colour, const char* mustContain) {
    rules.push_back(
        {QRegularExpression(pattern), oneGroupTemplate(QString::fromLatin1(colour)), QString::fromLatin1(mustContain)});
}

// One alternation of the run's keywords, each wrapped as "(prefix keyword)", in rank order. A keyword is
// declared as the script has it ("goto "); the rules see the text escaped ("goto&nbsp;").
QString alternation(const std::vector<HighlightEntry>& entries, const QString& prefix) {
    QStringList parts;
    for (const HighlightEntry& entry : entries)
        parts.append(QStringLiteral("(%1%2)").arg(prefix, EscapeScriptText(QString::fromLatin1(entry.keyword))));
    return parts.join(QLatin1Char('|'));
}

// The keywords of one colour run as the language's elements declare them, in rank order.
std::vector<HighlightEntry> entriesOf(const Language& language, HighlightRun run) {
    std::vector<HighlightEntry> entries;
    const auto collect = [&](const HighlightEntries& declared) {
        for (const HighlightEntry& entry : declared)
            if (entry.run == run) entries.push_back(entry);
    };
    for (const StatementForm* form : language.statements())
        collect(form->highlight);
    for (const ValueFunctionForm* function : language.functions())
        collect(function->highlight);
    for (const SpecialVariable* variable : language.specials())
        collect(variable->highlight);
    // The sort is stable, so equal ranks keep the order of collection: statements, then functions,
    // then special variables.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HighlightEntry& a, const HighlightEntry& b) { return a.rank < b.rank; });
    return entries;
}

std::vector<Rule> buildRules() {
    const Language& language = TheLanguage();
    const auto run = [&language](HighlightRun which) { return entriesOf(language, which); };
    std::vector<Rule> rules;
    // The order of the rules matters, as each one works on the markup left by those before it.
    // Commands, loops and conditions take their arguments up to the last ")" of the line, so
    // nested calls fit inside; text and number functions stop at the first ")".
    addCallRun(rules, "#36368F", "[^\\n]+", run(HighlightRun::Command));
    addCallRun(rules, "#68228B", "[^)\\n]+", run(HighlightRun::TextFunction));
    addCallRun(rules, "#3666FF", "[^)\\n]+", run(HighlightRun::NumberFunction));
    addCallRun(rules, "#FF5500", "[^\\n]+", run(HighlightRun::Loop));
    addCallRun(rules, "#AA0000", "[^\\n]+", run(HighlightRun::Condition));
    for (const HighlightEntry& entry : run(HighlightRun::Else))
        addOneGroup(rules, QStringLiteral("(\\b%1)").arg(QLatin1String(entry.keyword)), "#AA0000", entry.keyword);
    addOneGroup(rules, QStringLiteral("(#insert)"), "#aaaa00", "#insert");
    // The outer parentheses make the whole alternation group 1, the only group the template uses;
    // the groups around the single keywords are ignored.
    addOneGroup(rules, QStringLiteral("(%1)").arg(alternation(run(HighlightRun::SpecialVariable), QString())),
                "#9177FF", "var_");
    addOneGroup(rules, QStringLiteral("(\"[^\"\\n]*\")"), "#008000", "\"");
    // Here and for the jumps the required text is empty, since no one literal is common to all
    // alternatives; these rules are tried on every line.
    addOneGroup(
        rules, QStringLiteral("((#define)|%1)").arg(alternation(run(HighlightRun::Declaration), QStringLiteral("\\b"))),
        "#aaaa00", "");
    addOneGroup(rules, QStringLiteral("(%1)").arg(alternation(run(HighlightRun::Jump), QStringLiteral("\\b"))),
                "#cd22ff", "");
    // The call and else runs add one rule per keyword and the remaining calls add five, so 80
    // keywords make 85. A keyword added to those runs changes this number.
    Q_ASSERT(rules.size() == 85);
    for (Rule& rule : rules)
        rule.pattern.optimize();
    return rules;
}

const std::vector<Rule>& rules() {
    // Built once, at the first use, and shared by all highlighting after that.
    static const std::vector<Rule> table = buildRules();
    return table;
}

const QString kCommentOpen = QStringLiteral("<span><span style='color:#808080;'>");
const QString kCommentClose = QStringLiteral("</span></span>");

QString stripSpans(QString segment) {
    // A "<" typed in the script is already "&lt;" here, so this matches inserted tags only. They
    // must go from a comment because an inner span's colour would win over the grey.
    static const QRegularExpression openTag(QStringLiteral("<span[^>]*>"));
    segment.replace(openTag, QString());
    segment.remove(QStringLiteral("</span>"));
    return segment;
}

void markLineComments(QString& t) {
    int p = t.indexOf(QLatin1String("//"));
    while (p >= 0) {
        int from;
        if (p > 0 && t.at(p - 1) == QLatin1Char(':')) {
            from = p + 2; // "c://x": a path or address, not a comment
        } else {
            // The comment takes the whole rest of the line, so the search that follows starts at
            // the end and finds nothing more.
            const QString wrapped = kCommentOpen + stripSpans(t.mid(p)) + kCommentClose;
            t = t.left(p) + wrapped;
            from = p + wrapped.size();
        }
        p = t.indexOf(QLatin1String("//"), from);
    }
}

void markBlockComments(QString& t, bool& inBlockComment) {
    int from = 0;
    if (inBlockComment) {
        const int e = t.indexOf(QLatin1String("*/"));
        if (e < 0) {
            t = stripSpans(t);
            return;
        }
        const QString inside = stripSpans(t.left(e + 2));
        t = inside + kCommentClose + t.mid(e + 2);
        from = inside.size() + kCommentClose.size();
        inBlockComment = false;
    }
    int p;
    while ((p = t.indexOf(QLatin1String("/*"), from)) >= 0) {
        const int e = t.indexOf(QLatin1String("*/"), p);
        if (e < 0) {
            // The spans are left open on purpose: LineColours carries them into the next line,
            // which keeps it grey.
            t = t.left(p) + kCommentOpen + stripSpans(t.mid(p));
            inBlockComment = true;
            return;
        }
        const QString wrapped = kCommentOpen + stripSpans(t.mid(p, e + 2 - p)) + kCommentClose;
        t = t.left(p) + wrapped + t.mid(e + 2);
        from = p + wrapped.size();
    }
}

} // namespace

QString EscapeScriptText(const QString& text) {
    QString t = text;
    // "&" is escaped too, so that text such as "&amp;" in a script stays as typed.
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    // These replacements follow that of "&", or the "&" they bring in would be escaped again.
    // "a<b" becomes "a&lt;b".
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return t;
}

void ApplyColouringRules(QString& t) {
    for (const Rule& rule : rules()) {
        if (!rule.mustContain.isEmpty() && !t.contains(rule.mustContain)) continue;
        t.replace(rule.pattern, rule.replacement);
    }
}

QString HighlightLineHtml(const QString& line, HighlightState& state) {
    QString t = EscapeScriptText(line);
    ApplyColouringRules(t);
    // Comments are marked after the colouring, so that they can strip the colours the rules put
    // inside them.
    markLineComments(t);
    markBlockComments(t, state.inBlockComment);
    return t;
}

QVector<ColourRun> LineColours(const QString& line, HighlightState& state) {
    const QString html = HighlightLineHtml(line, state);
    QVector<ColourRun> runs;
    // A reference into the state: what is still open when the line ends is where the next line
    // begins.
    QVector<QColor>& open = state.openSpans;
    auto colourNow = [&open]() {
        // The innermost span with a colour decides. Spans without one are kept as invalid colours,
        // so that each closing tag removes its own opening.
        for (int i = open.size() - 1; i >= 0; --i)
            if (open.at(i).isValid()) return open.at(i);
        return QColor();
    };
    auto addChar = [&](int position) {
        const QColor colour = colourNow();
        if (!colour.isValid()) return;
        // Neighbours of one colour join into a single run: the string "x" with its quotes gives
        // start 0, length 3. Characters without a colour get no run.
        if (!runs.isEmpty() && runs.last().colour == colour && runs.last().start + runs.last().length == position)
            ++runs.last().length;
        else
            runs.append({position, 1, colour});
    };
    int position = 0;
    for (int i = 0; i < html.size();) {
        if (html.at(i) == QLatin1Char('<')) {
            const int end = html.indexOf(QLatin1Char('>'), i);
            const QStringRef tag = html.midRef(i, end - i + 1);
            if (tag.startsWith(QLatin1String("</"))) {
                if (!open.isEmpty()) // a closing tag without an open span is ignored by the HTML reader
                    open.removeLast();
            } else {
                const int at = tag.indexOf(QLatin1String("color:"));
                // Skips the six characters of "color:" and reads the seven of "#rrggbb".
                open.append(at >= 0 ? QColor(tag.mid(at + 6, 7).toString()) : QColor());
            }
            i = end + 1;
            continue;
        }
        if (html.at(i) == QLatin1Char('&')) {
            const int end = html.indexOf(QLatin1Char(';'), i);
            // An entity stands for one script character, so it advances position by one, while
            // tags do not advance it. That keeps positions valid for the unescaped line, as the
            // assertion below checks.
            i = end + 1;
        } else {
            ++i;
        }
        addChar(position++);
    }
    Q_ASSERT(position == line.size());
    return runs;
}

namespace {
// A line's text as it was last coloured: a line whose text is the same is coloured again only for the state
// the lines above it leave.
struct ColouredText : QTextBlockUserData {
    uint hash = 0;
    int length = -1;
    bool same(const QString& text) const { return length == text.size() && hash == qHash(text); }
};
} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    states_.append(HighlightState{});
    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, &ScriptHighlighter::colourDeferred);
}

void ScriptHighlighter::colourDeferred() {
    // The lines are coloured here as the highlighter would colour them, line by line while the state a line
    // leaves changes; but the document is told of the changed colours once for the round, where the
    // highlighter would tell it (and have it lay the text out again) at every line.
    QTextBlock block = document()->findBlockByNumber(deferredFrom_);
    deferredFrom_ = -1;
    QElapsedTimer round;
    round.start();
    int dirtyFrom = -1, dirtyEnd = -1;
    for (bool first = true; block.isValid(); first = false, block = block.next()) {
        if (!first && round.elapsed() >= kRoundMs) {
            deferredFrom_ = block.blockNumber();
            later_.start();
            break;
        }
        const int previous = block.previous().isValid() ? block.previous().userState() : -1;
        HighlightState state = previous >= 0 && previous < states_.size() ? states_.at(previous) : HighlightState{};
        const QString text = block.text();
        QVector<QTextLayout::FormatRange> ranges;
        for (const ColourRun& run : LineColours(text, state)) {
            QTextLayout::FormatRange range;
            range.start = run.start;
            range.length = run.length;
            range.format.setForeground(run.colour);
            ranges.append(range);
        }
        if (ranges != block.layout()->formats()) {
            block.layout()->setFormats(ranges);
            if (dirtyFrom < 0) dirtyFrom = block.position();
            dirtyEnd = block.position() + block.length();
        }
        const int number = stateNumber(state);
        const bool changed = block.userState() != number;
        block.setUserState(number);
        if (!changed) break;
    }
    if (dirtyFrom >= 0) document()->markContentsDirty(dirtyFrom, dirtyEnd - dirtyFrom);
}

uint qHash(const HighlightState& state, uint seed) {
    uint hash = ::qHash(state.inBlockComment, seed);
    for (const QColor& colour : state.openSpans)
        hash = hash * 31u + (colour.isValid() ? colour.rgba() : 1u);
    return hash;
}

int ScriptHighlighter::stateNumber(const HighlightState& state) {
    // Lines that leave spans open leave ever new states: found by hash, not by a walk through all of them.
    const auto known = numbers_.constFind(state);
    if (known != numbers_.constEnd()) return *known;
    states_.append(state);
    numbers_.insert(state, states_.size() - 1);
    return states_.size() - 1;
}

void ScriptHighlighter::highlightBlock(const QString& text) {
    if (!inRound_) {
        // A round is what one turn of the event loop colours.
        inRound_ = true;
        round_.start();
        QTimer::singleShot(0, this, [this] { inRound_ = false; });
    }
    auto* coloured = static_cast<ColouredText*>(currentBlockUserData());
    if (coloured && coloured->same(text) && round_.elapsed() >= kRoundMs) {
        // Only the state above the line changed, and the round has had its time: the line keeps its colours
        // and its state for now (which ends the round), and the next round goes on from it.
        const QTextBlock block = currentBlock();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            setFormat(range.start, range.length, range.format);
        setCurrentBlockState(currentBlockState());
        if (deferredFrom_ < 0 || block.blockNumber() < deferredFrom_) deferredFrom_ = block.blockNumber();
        later_.start();
        return;
    }
    if (!coloured) {
        coloured = new ColouredText;
        setCurrentBlockUserData(coloured);
    }
    coloured->hash = qHash(text);
    coloured->length = text.size();
    if (currentBlock().blockNumber() == deferredFrom_) deferredFrom_ = -1; // an edit reached it first
    const int previous = previousBlockState();
    HighlightState state = previous >= 0 && previous < states_.size() ? states_.at(previous) : HighlightState{};
    for (const ColourRun& run : LineColours(text, state))
        setFormat(run.start, run.length, run.colour);
    setCurrentBlockState(stateNumber(state));
}

namespace {

// Every block of the document with lines 120 % high and no margins; blocks split from them later inherit it.
void setLineSpacing(QTextDocument* document) {
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(120, QTextBlockFormat::ProportionalHeight);
    block.setTopMargin(0);
    block.setBottomMargin(0);
    all.mergeBlockFormat(block);
}

} // namespace

void SetUpScriptEditor(QTextEdit& editor) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.5);
    editor.document()->setDefaultFont(font);
    // Pasted text arrives plain, as every re-colouring would make it anyway.
    editor.setAcceptRichText(false);
    // The window keeps its own edit history; the document's would only hold a second copy.
    editor.setUndoRedoEnabled(false);
    // Typed text has the spacing of loaded text from the start.
    setLineSpacing(editor.document());
}

void ShowScriptText(QTextEdit& editor, const QString& text) {
    editor.setPlainText(text);
    setLineSpacing(editor.document());
    editor.setTextCursor(QTextCursor(editor.document()));
}
