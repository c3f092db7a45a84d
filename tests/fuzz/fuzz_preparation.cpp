// Script preparation on any text: comments, #define, #insert (from files that the input itself holds, after
// lines "#file NAME") and the brace check. Every statement comes out trimmed and not empty, and the brace check
// finds what the plain scans of its rule find.
#include "exec/bracecheck.h"
#include "exec/labels.h"
#include "exec/preparation.h"
#include "fuzzrun.h"
#include "runtime/scriptfiles.h"
#include "support/plainbracecheck.h"

#include <cstdlib>
#include <map>

namespace {

// The input: the script, then files, each after a line "#file NAME".
struct Parts {
    QString script;
    std::map<QString, QString> files;
};

Parts partsOf(const QString& text) {
    Parts parts;
    QString* into = &parts.script;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("#file "))) {
            into = &parts.files[line.mid(6).trimmed()];
            continue;
        }
        *into += line + QLatin1Char('\n');
    }
    return parts;
}

// The plain scan takes a time that grows with the square of the count.
constexpr int kPlainCheckLimit = 3000;

// Files read per input; the directives after them count as unreadable. A few reads make every shape of
// insertion (nested, repeated, self-inserting, failing), in milliseconds; the limits that stop a text inserting
// for ever take near a second each in this build and are the unit tests' to reach.
constexpr int kMaxReads = 16;

// No file of the input can have this name: names end at a line feed.
const QString kScriptName = QStringLiteral("script\n");

// Every statement is trimmed and not empty, and names a line of the text or file it was written in.
void check(const PreparedScript& script, const Parts& parts) {
    for (const PreparedStatement& statement : script) {
        if (statement.text.isEmpty() || statement.text != statement.text.trimmed()) std::abort();
        StripLabel(statement.text);
        const auto file = parts.files.find(statement.source.file);
        const QString& source = statement.source.file == kScriptName ? parts.script
                                : file != parts.files.end()          ? file->second
                                                                     : QString();
        if (source.isNull() || statement.source.line < 1 || statement.source.line > source.count('\n') + 1)
            std::abort();
    }
    const QStringList list = StatementTexts(script);
    const QList<BraceError> errors = CheckBraces(list);
    if (list.size() > kPlainCheckLimit) return;
    const QList<BraceError> expected = PlainBraceCheck(list);
    if (errors.size() != expected.size()) std::abort();
    for (int i = 0; i < errors.size(); ++i)
        if (errors[i].statementIndex != expected[i].statementIndex || errors[i].text != expected[i].text) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxScriptFileBytes) return 0; // larger than any script file the program reads
    const Parts parts = partsOf(fuzz::ScriptText(data, size));
    check(PrepareInstructions(parts.script, {kScriptName, 1}), parts);
    int reads = 0;
    const InsertReader reader = [&parts, &reads](const QString& path, QString& text) {
        if (++reads > kMaxReads) return false;
        const auto it = parts.files.find(path);
        if (it == parts.files.end()) return false;
        text = it->second;
        return true;
    };
    check(PrepareRefreshInstructions(parts.script, reader, {kScriptName, 1}), parts);
    return 0;
}
