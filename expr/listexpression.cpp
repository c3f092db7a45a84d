#include "listexpression.h"

#include "runtime/runcontext.h"
#include "expr/termvalues.h"
#include "expr/valuefunctions.h"
#include "expr/valuepatterns.h"

namespace {

// filelist's slot: nullptr while the file queries are missing; the text is then reported like any other
// unknown right side.
constexpr ListFunction kFileList = nullptr;

} // namespace

QStringList EvalListExpression(RunContext& context, const QString& text) {
    if (text == QLatin1String("NULL")) return QStringList();
    // "^\{.*\}$": the elements are terms, not concatenations.
    if (text.size() >= 2 && text.startsWith('{') && text.endsWith('}')) {
        QStringList list;
        for (const QString& element : SplitArguments(text.mid(1, text.size() - 2)))
            list.append(StringValue(context, element));
        return list;
    }
    QString arguments;
    if (kFileList && MatchCall(ValuePattern::FileList, text, &arguments))
        return kFileList(context, text, arguments.trimmed());
    context.ReportLineError(text);
    return QStringList();
}
