/*
 * Picks fields, records and lines out of comma-separated tables. Searching works on decoded text
 * and splits it at CR LF, while deletion walks the raw bytes so that what remains is copied
 * unchanged in the table's own encoding. Both find a column through the same comma counting, in
 * which quotation marks have no meaning, and both ask the caller's stop test at intervals.
 * Deletion first gathers byte ranges to cut and builds the remaining bytes once the walk is over.
 */
#include "csvtable.h"

#include "runtime/textfilecodec.h"

#include <QRegExp>
#include <QStringRef>
#include <QTextCodec>
#include <utility>
#include <vector>

namespace {

constexpr int kLinesBetweenStopChecks = 4096;
const QLatin1String kRecordBreak("\r\n");

// The field at index (0-based) of a comma-separated line; false when the line has fewer fields.
bool fieldAt(const QStringRef& line, int index, QStringRef& field) {
    // Callers pass -1 for a column below 1, so it has to fail here instead of yielding the first
    // field.
    if (index < 0) return false;
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const int comma = line.indexOf(QLatin1Char(','), start);
        if (comma < 0) return false;
        start = comma + 1;
    }
    const int end = line.indexOf(QLatin1Char(','), start);
    // A length of -1 takes the rest of the line, which is how the last field is reached: in
    // "a,b,c" index 2 starts at 4 and finds no further comma.
    field = line.mid(start, end < 0 ? -1 : end - start);
    return true;
}

bool matches(const QStringRef& field, const CsvDeletePattern& pattern) {
    switch (pattern.mode) {
    case CsvMatchMode::Exact:
        return field == pattern.text;
    case CsvMatchMode::Contains:
        return field.contains(pattern.text, Qt::CaseSensitive);
    case CsvMatchMode::StartsWith:
        return field.startsWith(pattern.text, Qt::CaseSensitive);
    case CsvMatchMode::EndsWith:
        return field.endsWith(pattern.text, Qt::CaseSensitive);
    }
    return false;
}

bool timeToStop(int lineNumber, const CsvStopTest& stopped) {
    return lineNumber % kLinesBetweenStopChecks == 0 && stopped && stopped();
}

} // namespace

QStringList SearchCsvRecords(const QString& text, int columnIndex, const QString& find, bool regular,
                             const CsvStopTest& stopped) {
    QStringList records;
    QRegExp expression(find, Qt::CaseSensitive, QRegExp::RegExp);
    int lineNumber = 0;
    for (int start = 0; start < text.size();) {
        // A stop keeps the records found so far.
        if (timeToStop(++lineNumber, stopped)) break;
        int end = text.indexOf(kRecordBreak, start);
        if (end < 0) end = text.size();
        const QStringRef line = text.midRef(start, end - start);
        start = end + kRecordBreak.size();
        QStringRef field;
        if (!fieldAt(line, columnIndex, field)) continue;
        const bool found =
            regular ? expression.indexIn(field.toString()) >= 0 : field.contains(find, Qt::CaseSensitive);
        if (found) records.append(line.toString());
    }
    return records;
}

CsvDeletePattern CsvDeletePatternOf(const QString& text) {
    const QChar star('*');
    // A lone star and "**" both give an empty text, for which SelectCsvDeletion selects nothing.
    if (text == star) return {CsvMatchMode::Contains, QString()};
    if (text.size() >= 2 && text.startsWith(star) && text.endsWith(star))
        return {CsvMatchMode::Contains, text.mid(1, text.size() - 2)};
    if (text.startsWith(star)) return {CsvMatchMode::EndsWith, text.mid(1)};
    if (text.endsWith(star)) return {CsvMatchMode::StartsWith, text.left(text.size() - 1)};
    return {CsvMatchMode::Exact, text};
}

CsvDeletion SelectCsvDeletion(const QByteArray& bytes, int columnIndex, const CsvDeletePattern& pattern,
                              const CsvStopTest& stopped) {
    CsvDeletion result;
    QTextCodec* codec = TextFileCodecOf(bytes);
    const QByteArray needle = codec->fromUnicode(pattern.text);
    if (needle.isEmpty()) return result;
    const char* data = bytes.constData();
    const int size = bytes.size();
    std::vector<std::pair<int, int>> cuts; // [from, to) byte ranges of deleted lines with their line breaks
    int lineNumber = 0;
    // A byte order mark is the table's, not its first line's: it stays when that line goes.
    const int first = bytes.startsWith(kUtf8ByteOrderMark) ? int(sizeof kUtf8ByteOrderMark - 1) : 0;
    for (int start = first; start < size;) {
        if (timeToStop(++lineNumber, stopped)) {
            result.stopped = true;
            result.lines.clear();
            return result;
        }
        int end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        // Steps over one break byte only. The LF of a CR LF then looks like an empty line, is
        // skipped below, and adds to lineNumber.
        const int next = end + 1;
        if (end == start) {
            start = next;
            continue;
        }
        const QByteArray lineBytes = QByteArray::fromRawData(data + start, end - start);
        // Comparing bytes first spares decoding most lines. It also means that a line without the
        // pattern never reaches the column check.
        if (!lineBytes.contains(needle)) {
            start = next;
            continue;
        }
        const QString line = codec->toUnicode(lineBytes);
        const QStringRef lineRef(&line);
        if (columnIndex < 0 || columnIndex > line.count(QLatin1Char(',')) + 1) {
            result.columnOutOfRange = true;
            // Lines already selected stay selected, so the result can carry both deletions and
            // columnOutOfRange.
            break;
        }
        QStringRef field;
        if (fieldAt(lineRef, columnIndex, field) && matches(field, pattern)) {
            result.lines.append(line);
            // The line goes with the line break that ends it: CR LF, or a lone LF or CR.
            int to = end;
            // In "a\r\nb" the first line has end 1 and is cut as [0, 3).
            if (to < size) to += (data[to] == '\r' && to + 1 < size && data[to + 1] == '\n') ? 2 : 1;
            cuts.emplace_back(start, to);
        }
        start = next;
    }
    // Here remaining is empty although nothing was deleted, so a caller must look at lines before
    // writing it.
    if (cuts.empty()) return result;
    result.remaining.reserve(size);
    // Starting at 0 keeps a byte order mark. The cuts are ascending and do not overlap, so each
    // gap between them is copied once.
    int keptFrom = 0;
    for (const auto& cut : cuts) {
        result.remaining.append(data + keptFrom, cut.first - keptFrom);
        keptFrom = cut.second;
    }
    result.remaining.append(data + keptFrom, size - keptFrom);
    return result;
}

QString CsvResultField(const QString& result, int row, int column) {
    if (row < 1 || column < 1) return QString();
    int start = 0;
    for (int r = 1; r < row; ++r) {
        const int lineBreak = result.indexOf(kRecordBreak, start);
        // Too few records: row 3 of "a\r\nb" ends here on the second pass.
        if (lineBreak < 0) return QString();
        start = lineBreak + kRecordBreak.size();
    }
    const int end = result.indexOf(kRecordBreak, start);
    const QStringRef line = result.midRef(start, end < 0 ? -1 : end - start);
    QStringRef field;
    return fieldAt(line, column - 1, field) ? field.toString() : QString();
}
