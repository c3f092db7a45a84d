// The files of the spreadsheet stand-in that the tests under wine use (tests/win32/spreadsheet/standin): its saved
// workbooks, plain text with a line per sheet, cell and format, which the tests write as fixtures and read back;
// and its log, a line per object made or let go and per call.
#pragma once

#include "support/xlsxfile.h"

#include <QMap>
#include <QSet>
#include <QString>

// A fixture workbook in the stand-in's form, from the same table as WriteXlsx.
QByteArray StandinWorkbookBytes(const QList<XlsxSheet>& sheets);
bool WriteStandinWorkbook(const QString& path, const QList<XlsxSheet>& sheets);

// What a saved workbook holds, by sheet name and cell address ("A1").
struct StandinCell {
    QString kind; // "text", "number", "boolean", "formula"; empty for a cell with formats only
    QString value;
    long interior = -1; // 0xBBGGRR, -1 for no fill
    long fontColour = 0;
    bool bold = false;
};
struct StandinWorkbook {
    bool valid = false;
    QString password;
    QStringList sheetNames;
    QMap<QString, QMap<QString, StandinCell>> cells; // by sheet name, then address
};
StandinWorkbook ReadStandinWorkbook(const QString& path);

// What the log says of each server process: the objects it made and has not let go of, whether it was told to
// quit and whether it ended.
struct StandinProcess {
    QSet<QString> unreleased;
    int objectsMade = 0;
    bool quit = false;
    bool exited = false;
    QStringList calls; // "Workbook.Close(b:false)", in order
};
QMap<QString, StandinProcess> ReadStandinLog(const QString& path); // by process id
