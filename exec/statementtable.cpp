/*
 * Turns one statement text into a call of the handler that runs it. An ordered list of forms is
 * built once, together with its compiled patterns, and kept for the life of the program.
 * DispatchStatement asks for the first form that fits; a quick look at the ends of the text can
 * rule a form out before a regular expression has to run. The captures travel to the handler in a
 * StatementMatch. A text that fits no form, or whose form has no handler, ends as a line error
 * instead.
 */
#include "statementtable.h"

#include "builtins/desktop/keyboard.h"
#include "builtins/desktop/mouse.h"
#include "builtins/desktop/systemcommands.h"
#include "builtins/desktop/windowcommands.h"
#include "exec/controlflow.h"
#include "runtime/runcontext.h"
#include "exec/variables.h"
#include "expr/wholetextpattern.h"

#include <QRegularExpression>

namespace {

// Rows whose statements are built elsewhere name their handler here; nullptr until it exists.
constexpr StatementHandler kNotYet = nullptr;

// clang-format off
std::vector<StatementRow> languageRows() {
    // The rows are tried from top to bottom, so a new row must stand before any wider one that
    // would also take its text. "x = y++" fits both the assignment and the increment patterns; row
    // 9 comes first, so it is an assignment. Handlers read captures by number, so a changed group
    // in a pattern needs the same change in its handler.
    return {
        {1, "var declaration", "var", {R"(^var\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)"}, nullptr, nullptr, HandleVarDeclaration},
        {2, "string declaration", "string", {R"(^string\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=(.+)$)"}, nullptr, nullptr, HandleStringDeclaration},
        {3, "int declaration", "int", {R"(^int\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)"}, nullptr, nullptr, HandleIntDeclaration},
        {4, "double declaration", "double", {R"(^double\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)"}, nullptr, nullptr, HandleDoubleDeclaration},
        {5, "strlist declaration", "strlist", {R"(^strlist\s+([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)"}, nullptr, nullptr, HandleStrListDeclaration},
        {6, "strlistappend", "strlistappend(", {R"(^strlistappend\((.+)\)$)"}, nullptr, nullptr, HandleStrListAppend},
        {7, "strlistremoveat", "strlistremoveat(", {R"(^strlistremoveat\((.+)\)$)"}, nullptr, nullptr, HandleStrListRemoveAt},
        {8, "strlistremove", "strlistremove(", {R"(^strlistremove\((.+)\)$)"}, nullptr, nullptr, HandleStrListRemove},
        {9, "assignment", nullptr, {R"(^([a-zA-Z_][a-zA-Z_0-9]*)\s*=\s*(.+)$)"}, nullptr, nullptr, HandleAssignment},
        {10, "increment or decrement", nullptr, {R"(^(.+)\+\+$)", R"(^\+\+(.+)$)", R"(^(.+)--$)", R"(^--(.+)$)"}, nullptr, nullptr, HandleIncrementDecrement},
        {11, "data-file call", "csv", {}, nullptr, nullptr, kNotYet},
        {12, "spreadsheet call", nullptr, {}, nullptr, nullptr, kNotYet},
        {13, "if", "if(", {R"(^if\((.*)\)$)"}, nullptr, nullptr, HandleIf},
        {14, "else", "else", {}, "else", nullptr, HandleElse},
        {15, "goto", "goto", {R"(^goto\s+(.*)$)"}, nullptr, nullptr, HandleGoto},
        {16, "msleep", "msleep(", {R"(^msleep\((.*)\)$)"}, nullptr, nullptr, HandleMsleep},
        {17, "timing", "timing(", {R"(^timing\((.+)\)$)"}, nullptr, nullptr, HandleTiming},
        {18, "for", "for(", {R"(^for\((.*)\)$)"}, nullptr, nullptr, HandleFor},
        {19, "loop", "loop(", {R"(^loop\((.*)\)$)"}, nullptr, nullptr, HandleLoop},
        {20, "while", "while(", {R"(^while\((.*)\)$)"}, nullptr, nullptr, HandleWhile},
        {21, "break", "break", {}, "break", nullptr, HandleBreak},
        {22, "return", "return", {}, "return", nullptr, HandleReturn},
        {23, "block end", "}", {}, "}", nullptr, HandleBlockEnd},
        {24, "printf", "printf(", {R"(^printf\((.*)\)$)"}, nullptr, nullptr, HandlePrintf},
        {25, "clipboard", "clipboard(", {R"(^clipboard\((.*)\)$)"}, nullptr, nullptr, HandleClipboard},
        {26, "mouse", "mouse(", {R"(^mouse\((.+)\)$)"}, nullptr, nullptr, HandleMouse},
        {27, "keyboard", "keyboard", {R"(^keyboard\((.+)\)$)", R"(^keyboarddown\((.+)\)$)", R"(^keyboardup\((.+)\)$)"}, nullptr, nullptr, HandleKeyboard},
        {28, "file commands", "file", {R"(^file((?:copy)|(?:cut)|(?:rename)|(?:delete)|(?:open)|(?:read)|(?:write))\((.+)\))"}, nullptr, nullptr, kNotYet},
        {29, "folder commands", "folder", {R"(^folder((?:copy)|(?:delete)|(?:create)|(?:open))\((.+)\))"}, nullptr, nullptr, kNotYet},
        {30, "httpopen", "httpopen(", {R"(^httpopen\((.+)\)$)"}, nullptr, nullptr, HandleHttpOpen},
        {31, "shutdown", "shutdown(", {R"(^shutdown\((.+)\)$)"}, nullptr, nullptr, HandleShutdown},
        {32, "refresh", "refresh(", {R"(^refresh\((.+)\)$)"}, nullptr, nullptr, HandleRefresh},
        {33, "cmd", "cmd(", {R"(^cmd\((.+)\)$)"}, nullptr, nullptr, HandleCmd},
        {34, "endprocess", "endprocess(", {R"(^endprocess\((.+)\)$)"}, nullptr, nullptr, HandleEndProcess},
        {35, "showwindow", "showwindow(", {R"(^showwindow\((.+)\)$)"}, nullptr, nullptr, HandleShowWindow},
        {36, "recognise", "recognise(", {R"(^recognise\((.+)\)$)"}, nullptr, nullptr, kNotYet},
        {37, "captrue", "captrue(", {R"(^captrue\((.+)\)$)"}, nullptr, nullptr, kNotYet},
        {38, "getbmpchar", "getbmpchar(", {R"(^getbmpchar\((.+)\)$)"}, nullptr, nullptr, kNotYet},
        {39, "block start", "{", {}, "{", nullptr, HandleBlockStart},
    };
}
// clang-format on

bool rowMayMatch(const StatementRow& row, const QString& text) {
    // A plain comparison saves the regular expression for texts that cannot match. A prefix longer
    // than what the row's patterns demand would hide valid statements.
    if (row.prefix && !text.startsWith(QLatin1String(row.prefix)))
        return false;
    // Rows 9 and 10 have no fixed prefix and are picked out by number, so renumbering them means
    // changing these tests too. A test may let through too much, since the pattern still decides,
    // but must not refuse what the pattern accepts.
    if (row.number == 9) // an assignment starts with a name
        return !text.isEmpty() && (text[0].isLetter() || text[0] == '_') && text.contains('=');
    // The shortest text is three characters, as in "i++": the patterns want at least one character
    // beside the two signs.
    if (row.number == 10)
        return text.size() > 2 && (text.startsWith(QLatin1String("++")) || text.startsWith(QLatin1String("--")) ||
                                   text.endsWith(QLatin1String("++")) || text.endsWith(QLatin1String("--")));
    return true;
}

} // namespace

StatementTable::StatementTable() : rows_(languageRows()) {
    compiled_.reserve(rows_.size());
    for (const StatementRow& row : rows_) {
        std::vector<QRegularExpression> patterns;
        for (const char* pattern : row.patterns)
            patterns.push_back(CompileWholeTextPattern(pattern));
        // A row without patterns still gets its empty entry, so compiled_[r] belongs to rows_[r]
        // for each r.
        compiled_.push_back(std::move(patterns));
    }
}

const StatementTable& StatementTable::instance() {
    // Built on the first call; C++ makes threads that arrive together wait for the one
    // construction. Row pointers from match() stay valid because the table is not changed
    // afterwards.
    static const StatementTable table;
    return table;
}

const StatementRow* StatementTable::match(const QString& text, StatementMatch& out) const {
    out.text = text;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const StatementRow& row = rows_[r];
        if (!rowMayMatch(row, text))
            continue;
        // A row with an exact text is settled here and never reaches its patterns: "else" matches
        // row 14, while "else x" moves on to the next rows.
        if (row.exactText) {
            if (text == QLatin1String(row.exactText)) {
                // Clears captures left in out by an earlier use, so cap() gives an empty string.
                out.match = QRegularExpressionMatch();
                out.patternIndex = 0;
                return &row;
            }
            continue;
        }
        if (row.test) {
            if (row.test(text)) {
                out.match = QRegularExpressionMatch();
                out.patternIndex = 0;
                return &row;
            }
            continue;
        }
        const auto& patterns = compiled_[r];
        for (size_t p = 0; p < patterns.size(); ++p) {
            QRegularExpressionMatch m = patterns[p].match(text);
            if (m.hasMatch()) {
                out.match = std::move(m);
                // "keyboardup(a)" fails the first two patterns of row 27 and matches the third, so
                // the handler sees 2.
                out.patternIndex = static_cast<int>(p);
                return &row;
            }
        }
    }
    return nullptr;
}

void ReportUnrecognisedStatement(RunContext& context, const QString& text) {
    // "break；" has its row's prefix but not the exact text, finds no other row and is reported
    // here for its full-width semicolon. "msleep(5）" fails its pattern for want of an ASCII
    // bracket and gets the second message.
    if (text.endsWith(QStringLiteral("；")))
        context.ReportLineError(text + QStringLiteral(" 必须以英文分号结尾"));
    else if (text.endsWith(QStringLiteral("）")))
        context.ReportLineError(text + QStringLiteral(" 必须使用英文括号"));
    else
        context.ReportLineError(text + QStringLiteral(" 不存在该指令模式"));
}

void DispatchStatement(RunContext& context, const QString& text) {
    StatementMatch statement;
    const StatementRow* row = StatementTable::instance().match(text, statement);
    if (row && row->handler)
        row->handler(context, statement);
    else
        ReportUnrecognisedStatement(context, text);
}
