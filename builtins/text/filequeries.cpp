#include "filequeries.h"

#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/boundedread.h"
#include "runtime/runcontext.h"
#include "runtime/scriptpaths.h"
#include "runtime/valuelimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

namespace {

QString pathArgument(RunContext& context, const QString& argument) {
    return ToPlatformPath(EvalStringExpression(context, argument));
}

// Appends the files of folder whose suffix is suffix ("*": every file), then those of its subfolders,
// each subfolder by its absolute path. Names are listed in the order of a case-blind name sort, which is
// the order Windows file systems give, so that a script lists the same on every system. A folder reached
// twice through links is listed once, so a link to a parent ends like any other folder.
void listFolderTree(RunContext& context, const QString& folder, const QString& suffix, QSet<QString>& visited,
                    QStringList& files) {
    if (context.stopRequested()) return;
    const QDir dir(folder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const bool every = suffix == QLatin1String("*");
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, order)) {
        if (!every && file.suffix() != suffix) continue;
        const QString path = QDir::toNativeSeparators(file.filePath());
        CheckListGrowth(files, path);
        files.append(path);
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, order)) {
        const QString canonical = sub.canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical)) continue;
        visited.insert(canonical);
        listFolderTree(context, sub.absoluteFilePath(), suffix, visited, files);
    }
}

} // namespace

QString DecodeFileText(const QByteArray& bytes) {
    static QTextCodec* const utf8 = QTextCodec::codecForName("UTF-8");
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if ((state.invalidChars > 0 || state.remainingChars > 0) && gbk) return gbk->toUnicode(bytes);
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

QString FileReadValue(RunContext& context, const QString& term, const QString& arguments) {
    QFile file(pathArgument(context, arguments).trimmed());
    // Only files: a pipe or a device could keep the run waiting, or reading, without end. Text mode: CR LF
    // comes back as LF.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        context.ReportLineError(term + QStringLiteral(" fileread无法打开文件"));
        return QString();
    }
    // A file's text is at most as long as the file; a longer one is refused before it is read whole.
    const QByteArray bytes = ReadAtMost(file, kMaxTextChars + 1);
    CheckTextSize(bytes.size());
    return DecodeFileText(bytes);
}

int IsFileValue(RunContext& context, const QString&, const QString& arguments) {
    const QString path = pathArgument(context, arguments);
    return !path.isEmpty() && QFileInfo(path).isFile() ? 1 : 0;
}

int IsFolderValue(RunContext& context, const QString&, const QString& arguments) {
    const QString path = pathArgument(context, arguments);
    return !path.isEmpty() && QFileInfo(path).isDir() ? 1 : 0;
}

QStringList FileListValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() != 2) {
        context.ReportLineError(term + QStringLiteral(" filelist需2个参数"));
        return QStringList();
    }
    const QString folder = pathArgument(context, args[0]).trimmed();
    const QFileInfo top(folder);
    if (folder.isEmpty() || !top.isDir()) {
        context.ReportLineError(term + QStringLiteral(" 文件夹不存在"));
        return QStringList();
    }
    const QString suffix = EvalStringExpression(context, args[1]).trimmed();
    QSet<QString> visited{top.canonicalFilePath()};
    QStringList files;
    listFolderTree(context, folder, suffix, visited, files);
    return files;
}

// clang-format off
constexpr ValueFunctionForm kIsFileFunction = ValueFunctionForm("isfile", R"(^isfile\((.*)\)$)", "isfile(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).asInteger(IsFileValue)
    .asDouble(DoubleFromInt<IsFileValue>).colour(HighlightRun::NumberFunction, 1, "isfile");
constexpr ValueFunctionForm kIsFolderFunction = ValueFunctionForm("isfolder", R"(^isfolder\((.*)\)$)", "isfolder(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble).asInteger(IsFolderValue)
    .asDouble(DoubleFromInt<IsFolderValue>).colour(HighlightRun::NumberFunction, 2, "isfolder");
constexpr ValueFunctionForm kFileReadFunction = ValueFunctionForm("fileread", R"(^fileread\((.+)\)$)", "fileread(")
    .inFamilies(StringCallFamily).servesIn(InText).asText(FileReadValue)
    .colour(HighlightRun::TextFunction, 9, "fileread");
// The editor also colours "filelistat", a name no function has, beside fileread.
constexpr ValueFunctionForm kFileListFunction = ValueFunctionForm("filelist", R"(^filelist\((.+)\)$)", "filelist(")
    .servesIn(InList).asList(FileListValue).colour(HighlightRun::NumberFunction, 3, "filelist")
    .colour(HighlightRun::TextFunction, 10, "filelistat");
// clang-format on
