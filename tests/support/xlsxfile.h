// Small .xlsx workbooks written byte by byte (a stored zip of the few parts a reader needs), so that the
// spreadsheet tests open files no office has written.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct XlsxSheet {
    QString name;
    QList<QVariantList> rows; // numbers as numbers, texts as texts, from A1 on
};

// The workbook's bytes.
QByteArray XlsxBytes(const QList<XlsxSheet>& sheets);
// Writes it to path; false when the file could not be written.
bool WriteXlsx(const QString& path, const QList<XlsxSheet>& sheets);
