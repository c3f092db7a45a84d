/*
 * Carries out the file and folder statements of a script. Each handler splits the text in the
 * brackets into arguments, checks their number, evaluates them, and only then picks the operation
 * by the word the pattern captured. The work itself goes to the functions of fileoperations.h, or
 * to the platform's opener for open. Their results are dropped, so a copy or delete that fails is
 * silent; the errors reported here concern the number of arguments and the encoding of a write.
 */
#include "filecommands.h"

#include "builtins/desktop/fileoperations.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "platform/platform.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/scriptpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The test holds a reference to the context, so it must not outlive it; the handlers pass it
// straight to a call and keep no copy.
FileStopTest stopTestOf(RunContext& context) {
    return [&context] { return context.stopRequested(); };
}

// The one place where the file statements open something: a file with its application, a folder in the file
// manager, through the platform's opener; whether it opened is not reported. Nothing happens for a path that
// does not exist.
void OpenWithDesktop(RunContext& context, const QString& path) {
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists()) return;
    // The path is made absolute and cleaned first, since a file URL needs a full path. Encoding
    // then turns a blank into %20, for example.
    const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(target.absoluteFilePath()));
    context.desktop.opener().openExternally(url.toEncoded().toStdString());
}

// The file statement's arguments: the first, and the second and third when given and not empty. A second
// argument written as \r\n, \r or \n without quotes is that line break (filewrite("a.txt",\n,"utf8")).
struct FileArguments {
    // A field stays null when its argument is missing or empty.
    QString first, second, third;
};

// Compares the raw argument text, before evaluation. A null result means "not a line break", which
// the caller tells apart from the three real results.
QString lineBreakWritten(const QString& argument) {
    if (argument == QLatin1String("\\r\\n")) return QStringLiteral("\r\n");
    if (argument == QLatin1String("\\r")) return QStringLiteral("\r");
    if (argument == QLatin1String("\\n")) return QStringLiteral("\n");
    return QString();
}

FileArguments evaluateFileArguments(RunContext& context, const QStringList& args) {
    FileArguments values;
    values.first = EvalStringExpression(context, args[0]);
    if (args.size() > 1 && !args[1].isEmpty()) {
        values.second = lineBreakWritten(args[1]);
        // Unquoted \n arrives as two characters, a backslash and an n, is turned into one line
        // feed above and skips evaluation. Other texts gave null and are evaluated as string
        // expressions.
        if (values.second.isNull()) values.second = EvalStringExpression(context, args[1]);
    }
    if (args.size() > 2 && !args[2].isEmpty()) values.third = EvalStringExpression(context, args[2]);
    return values;
}

// The encoding is compared in lower case, so "UTF8" and "utf8" are the same. It is required here
// although the handler accepts one to three arguments: without it the text is empty, neither name
// matches, and the error is reported with nothing written.
void writeFile(RunContext& context, const StatementMatch& statement, const FileArguments& values) {
    const QString encoding = values.third.toLower();
    QByteArray bytes;
    if (encoding == QLatin1String("utf8"))
        bytes = values.second.toUtf8();
    else if (encoding == QLatin1String("gbk"))
        bytes = ToLocal8Bit(values.second);
    else
        return context.ReportLineError(statement.text + QStringLiteral(" filewrite参数3需为\"UTF8\"、\"GBK\""));
    WriteTextFile(ToPlatformPath(values.first), bytes);
}

} // namespace

void HandleFileStatement(RunContext& context, const StatementMatch& statement) {
    const QStringList& args = SplitArguments(context, statement.cap(2));
    if (args.isEmpty() || args.size() > 3)
        return context.ReportLineError(statement.text + QStringLiteral(" file需1-3个参数"));
    // Made before the arguments are evaluated and asked afterwards, so that a failed argument ends
    // the statement before anything on disk is touched.
    const ArgumentCheck check(context);
    const FileArguments values = evaluateFileArguments(context, args);
    if (check.failed()) return;
    const QString operation = statement.cap(1);
    const QString first = ToPlatformPath(values.first);
    const QString second = ToPlatformPath(values.second);
    // Only the copy gets the stop test; a move or delete of one file runs to its end. cut and
    // rename are the same operation. A write takes its text from the evaluated values, not from
    // the path form in second.
    if (operation == QLatin1String("copy"))
        CopyFileCreatingFolders(first, second, stopTestOf(context));
    else if (operation == QLatin1String("cut") || operation == QLatin1String("rename"))
        MoveFileCreatingFolders(first, second);
    else if (operation == QLatin1String("delete"))
        RemoveFile(first);
    else if (operation == QLatin1String("open"))
        OpenWithDesktop(context, first);
    else if (operation == QLatin1String("write"))
        writeFile(context, statement, values);
    // read: reading is the value function fileread; as a statement it does nothing.
}

void HandleFolderStatement(RunContext& context, const StatementMatch& statement) {
    const QStringList& args = SplitArguments(context, statement.cap(2));
    if (args.isEmpty() || args.size() > 2)
        return context.ReportLineError(statement.text + QStringLiteral(" folder参数不正确"));
    const ArgumentCheck check(context);
    // Blanks are trimmed after evaluation, so those inside the quotes go too: " a " names the
    // folder a. The file statement does not trim its values.
    const QString first = ToPlatformPath(EvalStringExpression(context, args[0]).trimmed());
    const QString second =
        args.size() > 1 ? ToPlatformPath(EvalStringExpression(context, args[1]).trimmed()) : QString();
    if (check.failed()) return;
    const QString operation = statement.cap(1);
    // Copy and delete walk whole trees and can therefore be stopped between entries, which leaves
    // the part already done in place.
    if (operation == QLatin1String("copy"))
        CopyFolder(first, second, stopTestOf(context));
    else if (operation == QLatin1String("delete"))
        DeleteFolder(first, stopTestOf(context));
    else if (operation == QLatin1String("create"))
        MakeFolderPath(first);
    else if (operation == QLatin1String("open"))
        OpenWithDesktop(context, first);
}

// clang-format off
constexpr StatementForm kFileStatement = StatementForm("file commands").startsWith("file")
    .pattern(R"(^file((?:copy)|(?:cut)|(?:rename)|(?:delete)|(?:open)|(?:read)|(?:write))\((.+)\))")
    .handledBy(HandleFileStatement)
    .colour(HighlightRun::Command, 9, "filecut").colour(HighlightRun::Command, 10, "filerename")
    .colour(HighlightRun::Command, 11, "filedelete").colour(HighlightRun::Command, 12, "fileopen")
    .colour(HighlightRun::Command, 13, "filecopy").colour(HighlightRun::Command, 14, "filewrite");
// The pattern admits just the four operations the handler knows, so its chain needs no last branch
// for an unknown word.
constexpr StatementForm kFolderStatement = StatementForm("folder commands").startsWith("folder")
    .pattern(R"(^folder((?:copy)|(?:delete)|(?:create)|(?:open))\((.+)\))")
    .handledBy(HandleFolderStatement)
    .colour(HighlightRun::Command, 15, "folderdelete").colour(HighlightRun::Command, 16, "foldercreate")
    .colour(HighlightRun::Command, 17, "foldercopy").colour(HighlightRun::Command, 18, "folderopen");
// clang-format on
