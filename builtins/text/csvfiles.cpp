#include "csvfiles.h"

#include "builtins/text/csvtable.h"
#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "expr/termvalues.h"
#include "expr/valuepatterns.h"
#include "runtime/boundedread.h"
#include "runtime/filereplacement.h"
#include "runtime/runcontext.h"
#include "runtime/scriptpaths.h"
#include "runtime/textfilecodec.h"
#include "runtime/valuelimits.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

const QString kColumnOutOfRange = QStringLiteral(" 列参数超出有效范围");
const QString kCannotOpen = QStringLiteral(" 无法打开csv文件!");
const QLatin1String kRecordBreak("\r\n");
constexpr qint64 kCodePageSampleBytes = 1 << 20; // enough of a table to tell its code page

QString filePath(RunContext& context, const QString& argument) {
    return ToPlatformPath(EvalStringExpression(context, argument).trimmed());
}

CsvStopTest stopTestOf(RunContext& context) {
    return [&context] { return context.stopRequested(); };
}

// False, after the call's count message, when the call has another number of arguments.
bool countFits(RunContext& context, const QString& term, const QStringList& args, int least, int most,
               const char* message) {
    if (args.size() >= least && args.size() <= most) return true;
    context.ReportLineError(term + QString::fromUtf8(message));
    return false;
}

// The whole file; false, after the message, when it cannot be read. Tables are files: a pipe or a device
// could keep the run waiting, or reading, without end.
bool readTable(RunContext& context, const QString& term, const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
        // A table is text: one longer than a text may be is refused before it is read whole.
        bytes = ReadAtMost(file, kMaxTextChars + 1);
        CheckTextSize(bytes.size());
        if (file.error() == QFileDevice::NoError) return true;
    }
    context.ReportLineError(term + kCannotOpen);
    return false;
}

} // namespace

QString CsvAddValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (!countFits(context, term, args, 2, 2, " csvadd需2个参数")) return QString();
    const ArgumentCheck check(context);
    const QString path = filePath(context, args[0]);
    const QString record = EvalStringExpression(context, args[1]);
    if (check.failed()) return QStringLiteral("0");
    QByteArray start;
    QFile existing(path);
    if (existing.exists() && !QFileInfo(existing).isFile()) return QStringLiteral("0");
    if (existing.open(QIODevice::ReadOnly)) start = existing.read(kCodePageSampleBytes);
    existing.close();
    // A record is added in the table's code page, so that a table keeps one encoding; whole or not at all, so
    // that a full disk never leaves half a record behind.
    const QByteArray bytes = TextFileCodecOf(start)->fromUnicode(record) + kRecordBreak.data();
    return AppendFileContent(path, bytes) ? QStringLiteral("1") : QStringLiteral("0");
}

QString CsvSearchValue(RunContext& context, const QString& term, const QString& arguments) {
    context.csvResult.clear();
    const QStringList& args = SplitArguments(context, arguments);
    if (!countFits(context, term, args, 3, 4, " csvsearch需3-4个参数")) return QString();
    const QString path = filePath(context, args[0]);
    const int column = EvalIntExpression(context, args[1]);
    const QString find = EvalStringExpression(context, args[2]);
    const bool regular = args.size() == 4 && StringValue(context, args[3]) == QLatin1String("reg");
    if (column < 1) {
        context.ReportLineError(term + kColumnOutOfRange);
        return QStringLiteral("0");
    }
    QByteArray bytes;
    if (!readTable(context, term, path, bytes)) return QStringLiteral("0");
    // The text ends at a zero byte, as text read from a data file always has.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    QTextCodec* codec = nullptr;
    const QString text = FromTextFile(bytes, codec);
    bytes.clear();
    const QStringList records = SearchCsvRecords(text, column - 1, find, regular, stopTestOf(context));
    context.csvResult = records.join(kRecordBreak);
    return QString::number(records.size());
}

QString CsvDeleteValue(RunContext& context, const QString& term, const QString& arguments) {
    context.csvResult.clear();
    const QStringList& args = SplitArguments(context, arguments);
    if (!countFits(context, term, args, 3, 3, " csvdelete需3个参数")) return QString();
    const ArgumentCheck check(context);
    const QString path = filePath(context, args[0]);
    const int column = EvalIntExpression(context, args[1]);
    const CsvDeletePattern pattern = CsvDeletePatternOf(EvalStringExpression(context, args[2]));
    if (check.failed() || pattern.text.isEmpty()) return QStringLiteral("0");
    QByteArray bytes;
    if (!readTable(context, term, path, bytes)) return QStringLiteral("0");
    const int columnIndex = column < 1 ? -1 : column - 1;
    const CsvDeletion deletion = SelectCsvDeletion(bytes, columnIndex, pattern, stopTestOf(context));
    if (deletion.stopped) return QStringLiteral("0"); // the table stays as it was
    if (deletion.columnOutOfRange) context.ReportLineError(term + kColumnOutOfRange);
    if (deletion.lines.isEmpty()) return QStringLiteral("0");
    bytes.clear();
    // The old table stays whole when the new one cannot be written (a full disk, a read-only file).
    if (!ReplaceFileContent(path, deletion.remaining)) {
        if (!deletion.columnOutOfRange) context.ReportLineError(term + kCannotOpen);
        return QStringLiteral("0");
    }
    context.csvResult = deletion.lines.join(kRecordBreak);
    return QString::number(deletion.lines.size());
}

QString CsvResultValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (!countFits(context, term, args, 2, 2, " csvresult需2个参数")) return QString();
    const int row = IntValue(context, args[0]);
    const int column = IntValue(context, args[1]);
    return CsvResultField(context.csvResult, row, column);
}

// A data-file call written as a statement: the call's work is done, its result dropped.
void HandleCsvStatement(RunContext& context, const StatementMatch& statement) {
    StringValue(context, statement.text);
}

// clang-format off
constexpr ValueFunctionForm kCsvAddFunction = ValueFunctionForm("csvadd", R"(^csvadd\((.+)\)$)", "csvadd(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .asText(CsvAddValue).asInteger(IntFromText<CsvAddValue>).asDouble(DoubleFromText<CsvAddValue>)
    .colour(HighlightRun::NumberFunction, 8, "csvadd");
constexpr ValueFunctionForm kCsvSearchFunction = ValueFunctionForm("csvsearch", R"(^csvsearch\((.+)\)$)", "csvsearch(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .asText(CsvSearchValue).asInteger(IntFromText<CsvSearchValue>).asDouble(DoubleFromText<CsvSearchValue>)
    .colour(HighlightRun::NumberFunction, 7, "csvsearch");
constexpr ValueFunctionForm kCsvDeleteFunction = ValueFunctionForm("csvdelete", R"(^csvdelete\((.+)\)$)", "csvdelete(")
    .inFamilies(CsvFamily | IntCallFamily).servesIn(InText | InInteger | InDouble)
    .asText(CsvDeleteValue).asInteger(IntFromText<CsvDeleteValue>).asDouble(DoubleFromText<CsvDeleteValue>)
    .colour(HighlightRun::NumberFunction, 9, "csvdelete");
constexpr ValueFunctionForm kCsvResultFunction = ValueFunctionForm("csvresult", R"(^csvresult\((.+)\)$)", "csvresult(")
    .inFamilies(CsvFamily | IntCallFamily | StringCallFamily).servesIn(InText | InInteger | InDouble)
    .asText(CsvResultValue).asInteger(IntFromText<CsvResultValue>).asDouble(DoubleFromText<CsvResultValue>)
    .colour(HighlightRun::TextFunction, 8, "csvresult");

constexpr StatementForm kCsvStatement = StatementForm("data-file call").startsWith("csv").callOf(CsvFamily)
    .handledBy(HandleCsvStatement);
// clang-format on
