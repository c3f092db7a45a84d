// Argument splitting on any text: every argument comes out trimmed, and the arguments joined by commas are
// the text again, blanks aside.
#include "expr/valuepatterns.h"
#include "fuzzrun.h"

#include <cstdlib>

namespace {
QString withoutBlanks(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if (!c.isSpace()) kept += c;
    return kept;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::ScriptText(data, size);
    const QStringList arguments = SplitArguments(text);
    for (const QString& argument : arguments)
        if (argument != argument.trimmed()) std::abort();
    if (withoutBlanks(arguments.join(QLatin1Char(','))) != withoutBlanks(text)) std::abort();
    return 0;
}
