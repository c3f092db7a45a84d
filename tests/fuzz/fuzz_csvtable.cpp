// The rules of the data files on any bytes: search, deletion and the result field, each against a plain
// reading of its rule; searches with a regular expression only for crashes.
#include "builtins/text/csvtable.h"
#include "fuzzrun.h"
#include "runtime/textfilecodec.h"

#include <QTextCodec>
#include <cstdlib>

namespace {

// Records end at CR LF; a final CR LF starts no empty record.
QStringList plainSearch(const QString& text, int column, const QString& find) {
    QStringList records = text.split(QStringLiteral("\r\n"));
    if (records.last().isEmpty()) records.removeLast();
    QStringList found;
    for (const QString& record : records) {
        const QStringList fields = record.split(QLatin1Char(','));
        if (column >= 0 && column < fields.size() && fields[column].contains(find)) found.append(record);
    }
    return found;
}

bool fieldMatches(const QString& field, const CsvDeletePattern& pattern) {
    switch (pattern.mode) {
    case CsvMatchMode::Exact:
        return field == pattern.text;
    case CsvMatchMode::Contains:
        return field.contains(pattern.text);
    case CsvMatchMode::StartsWith:
        return field.startsWith(pattern.text);
    case CsvMatchMode::EndsWith:
        return field.endsWith(pattern.text);
    }
    return false;
}

// Lines end at CR, at LF or at the end; empty ones are passed over. A line that holds the pattern's bytes
// and cannot have the column ends the examination.
CsvDeletion plainDeletion(const QByteArray& bytes, int column, const CsvDeletePattern& pattern) {
    CsvDeletion result;
    QTextCodec* codec = TextFileCodecOf(bytes);
    const QByteArray needle = codec->fromUnicode(pattern.text);
    if (needle.isEmpty()) return result;
    // A UTF-8 byte order mark stays, whatever lines go.
    int start = bytes.startsWith(kUtf8ByteOrderMark) ? 3 : 0;
    QByteArray remaining = bytes.left(start);
    while (start < bytes.size()) {
        int end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        int next = end;
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
        const QByteArray line = bytes.mid(start, end - start);
        bool deleted = false;
        if (!line.isEmpty() && line.contains(needle)) {
            const QString text = codec->toUnicode(line);
            const QStringList fields = text.split(QLatin1Char(','));
            if (column < 0 || column > fields.size()) {
                result.columnOutOfRange = true;
                remaining += bytes.mid(start);
                break;
            }
            deleted = column < fields.size() && fieldMatches(fields[column], pattern);
            if (deleted) result.lines.append(text);
        }
        // An empty line between CR and LF keeps both bytes, as a line of its own would not.
        if (!deleted) remaining += bytes.mid(start, (line.isEmpty() ? end + 1 : next) - start);
        start = line.isEmpty() ? end + 1 : next;
    }
    if (!result.lines.isEmpty()) result.remaining = remaining;
    return result;
}

QString plainField(const QString& result, int row, int column) {
    if (row < 1 || column < 1) return QString();
    const QStringList records = result.split(QStringLiteral("\r\n"));
    if (row > records.size()) return QString();
    const QStringList fields = records[row - 1].split(QLatin1Char(','));
    return column <= fields.size() ? fields[column - 1] : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::EnsureApplication();
    fuzz::Reader input(data, size);
    const int mode = input.byte();
    const int column = input.number(-1, 6);
    const QString find = QString::fromUtf8(input.bytes(static_cast<std::size_t>(input.number(0, 12))));
    const QByteArray table = input.rest();
    QTextCodec* codec = nullptr;
    const QString text = FromTextFile(table, codec);
    const CsvStopTest never = [] { return false; };

    switch (mode % 4) {
    case 0:
        if (SearchCsvRecords(text, column, find, false, never) != plainSearch(text, column, find)) std::abort();
        break;
    case 1: {
        // A pattern with nested repetition may take exponential time on a long field: short fields only.
        if (table.size() <= 64) SearchCsvRecords(text, column, find, true, never);
        break;
    }
    case 2: {
        const CsvDeletePattern pattern = CsvDeletePatternOf(find);
        const CsvDeletion got = SelectCsvDeletion(table, column, pattern, never);
        const CsvDeletion expected = plainDeletion(table, column, pattern);
        if (got.lines != expected.lines || got.remaining != expected.remaining ||
            got.columnOutOfRange != expected.columnOutOfRange || got.stopped)
            std::abort();
        break;
    }
    case 3:
        if (CsvResultField(text, column + 2, mode / 4 % 8) != plainField(text, column + 2, mode / 4 % 8)) std::abort();
        break;
    }
    return 0;
}
