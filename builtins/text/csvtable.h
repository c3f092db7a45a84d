// The rules of the CSV data files on a whole file's text or bytes: which records a search finds, which lines a
// deletion removes and what remains, and one field of the collected records.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QTextCodec;

// Asked now and then during long work; true ends it early.
using CsvStopTest = std::function<bool()>;

// The records (CR LF separated) whose field at columnIndex (0-based) contains find, or, when regular, in which
// the regular expression find matches somewhere. Records without that field are skipped. A final CR LF ends
// the last record and does not start an empty one.
QStringList SearchCsvRecords(const QString& text, int columnIndex, const QString& find, bool regular,
                             const CsvStopTest& stopped);

enum class CsvMatchMode { Exact, Contains, StartsWith, EndsWith };

struct CsvDeletePattern {
    CsvMatchMode mode = CsvMatchMode::Exact;
    QString text;
};

// The wildcards of a deletion: "*x*" contains x, "*x" ends with x, "x*" starts with x, anything else is exact.
CsvDeletePattern CsvDeletePatternOf(const QString& text);

struct CsvDeletion {
    QStringList lines;             // the deleted lines, decoded, in file order
    QByteArray remaining;          // the file's bytes without them and their line breaks
    bool columnOutOfRange = false; // examination ended at a line that cannot have the column
    bool stopped = false;          // a stop request ended the examination: nothing is to be written
};

// The lines of a file's bytes (ended by CR, LF or the file's end) that contain the pattern's bytes and whose
// field at columnIndex matches the pattern, and the bytes that remain when they go. The pattern's bytes and
// the lines are in the file's code page.
CsvDeletion SelectCsvDeletion(const QByteArray& bytes, int columnIndex, const CsvDeletePattern& pattern,
                              const CsvStopTest& stopped);

// Field column (from 1) of record row (from 1) of a CR LF separated result text; empty when there is none.
QString CsvResultField(const QString& result, int row, int column);
