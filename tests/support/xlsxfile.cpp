/*
 * Builds a workbook in memory from lists of cell values and writes it out in one go. XlsxBytes
 * turns each sheet into an XML part, ties the parts together by numbers counted from 1, and hands
 * them to storedZip. That lays out the entries with their data first, then the directory that
 * points back at them, then the closing record that points at the directory. The only state kept
 * between calls is the checksum table.
 */
#include "xlsxfile.h"

#include <QFile>
#include <QtEndian>

namespace {

// The CRC-32 that zip asks for, one table lookup per byte. Entry 1 is non-zero once the table is
// filled, so it doubles as the mark that this has been done.
quint32 crc32Of(const QByteArray& data) {
    static quint32 table[256] = {};
    if (table[1] == 0)
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // One step for each bit of the byte, lowest bit first, which is why the polynomial
            // stands in its reflected form.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    // Starts with all bits set and is inverted at the end; without data the two cancel out and the
    // result is 0.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Zip fields are little-endian whatever the host: 0x0021 is appended as the bytes 21 00.
void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A zip archive whose entries are stored, not compressed.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray archive;
    QByteArray directory;
    for (const auto& entry : entries) {
        // Taken before the header is appended, since the directory must give the place where this
        // header starts.
        const quint32 offset = static_cast<quint32>(archive.size());
        const quint32 crc = crc32Of(entry.second);
        const auto size = static_cast<quint32>(entry.second.size());
        const auto nameSize = static_cast<quint16>(entry.first.size());
        put32(archive, 0x04034b50);
        put16(archive, 20);
        put16(archive, 0);    // flags
        put16(archive, 0);    // stored
        put16(archive, 0);    // time
        put16(archive, 0x21); // date: 1980-01-01
        put32(archive, crc);
        // Packed and unpacked size, equal because the data is stored as it is.
        put32(archive, size);
        put32(archive, size);
        put16(archive, nameSize);
        put16(archive, 0);
        archive.append(entry.first).append(entry.second);

        // The directory record repeats the header's values and adds the offset. It is collected
        // apart because the directory has to follow the last entry's data.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, nameSize);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory.append(entry.first);
    }
    // Read before the directory is appended: at this point the archive's size is where the
    // directory begins.
    const quint32 directoryOffset = static_cast<quint32>(archive.size());
    archive.append(directory);
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // Entries on this disk and entries in total, the same in an archive of one piece.
    put16(archive, static_cast<quint16>(entries.size()));
    put16(archive, static_cast<quint16>(entries.size()));
    put32(archive, static_cast<quint32>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

// Quotes are escaped as well as angle brackets and ampersands, which a sheet name needs inside its
// attribute. The bytes are UTF-8, as the XML declarations say.
QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Letters for a column counted from 0, built from the last one forward. There is no zero digit,
// hence the n - 1: index 25 gives Z, and index 26 starts with n = 27, gives A, goes on with n = 1
// and gives A again, so AA.
QByteArray column(int index) {
    QByteArray name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// An invalid QVariant leaves its cell out, and the cells after it keep their places because each
// carries its own reference. Row 0, column 2 becomes C1.
QByteArray sheetXml(const XlsxSheet& sheet) {
    QByteArray rows;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        rows += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            const QVariant& value = sheet.rows[r][c];
            const QByteArray reference = column(c) + QByteArray::number(r + 1);
            // Texts stand in the cell itself, so the workbook needs no shared strings part. Other
            // valid values are written as doubles with 17 digits, enough to read the same double
            // back.
            if (value.userType() == QMetaType::QString)
                rows +=
                    "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + escaped(value.toString()) + "</t></is></c>";
            else if (value.isValid())
                rows += "<c r=\"" + reference + "\"><v>" + QByteArray::number(value.toDouble(), 'g', 17) + "</v></c>";
        }
        rows += "</row>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

} // namespace

QByteArray XlsxBytes(const QList<XlsxSheet>& sheets) {
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray workbookSheets;
    QByteArray workbookRelations;
    QList<QPair<QByteArray, QByteArray>> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // The same number goes into the part's name, the sheet's id and the relation's id. The
        // second sheet is sheet2.xml and rId2, and the workbook finds it only while these agree.
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbookSheets +=
            "<sheet name=\"" + escaped(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        workbookRelations +=
            "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
        parts.append({"xl/worksheets/sheet" + n + ".xml", sheetXml(sheets[i])});
    }
    types += "</Types>";
    const QByteArray rootRelations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
        workbookSheets + "</sheets></workbook>";
    const QByteArray relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        workbookRelations + "</Relationships>";
    // Each prepend goes to the front, so the archive's order is the reverse of these lines:
    // content types, root relations, workbook, its relations, then the sheets.
    parts.prepend({"xl/_rels/workbook.xml.rels", relations});
    parts.prepend({"xl/workbook.xml", workbook});
    parts.prepend({"_rels/.rels", rootRelations});
    parts.prepend({"[Content_Types].xml", types});
    return storedZip(parts);
}

// An existing file is replaced. A failed open skips the write, and a write error returns -1, so
// both give false.
bool WriteXlsx(const QString& path, const QList<XlsxSheet>& sheets) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(XlsxBytes(sheets)) >= 0;
}
