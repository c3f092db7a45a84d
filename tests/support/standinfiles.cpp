#include "standinfiles.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const char kHeader[] = "rendavoxil stand-in workbook";

QString columnName(int column) {
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

QByteArray escaped(const QString& text) {
    QByteArray out;
    for (char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

QString unescaped(const QByteArray& text) {
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

QByteArray StandinWorkbookBytes(const QList<XlsxSheet>& sheets) {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const XlsxSheet& sheet : sheets) {
        out += "sheet " + escaped(sheet.name) + '\n';
        for (int r = 0; r < sheet.rows.size(); ++r) {
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QVariant& value = sheet.rows[r][c];
                const QByteArray address = columnName(c + 1).toLatin1() + QByteArray::number(r + 1);
                if (value.userType() == QMetaType::QString)
                    out += "cell " + address + " text " + escaped(value.toString()) + '\n';
                else if (value.isValid())
                    out += "cell " + address + " number " + QByteArray::number(value.toDouble(), 'g', 15) + '\n';
            }
        }
    }
    return out;
}

bool WriteStandinWorkbook(const QString& path, const QList<XlsxSheet>& sheets) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(StandinWorkbookBytes(sheets)) >= 0;
}

StandinWorkbook ReadStandinWorkbook(const QString& path) {
    StandinWorkbook book;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return book;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.takeFirst().trimmed() != kHeader) return book;
    book.valid = true;
    QString sheet;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const int space = line.indexOf(' ');
        const QByteArray word = line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (word == "password") {
            book.password = unescaped(rest);
        } else if (word == "sheet") {
            sheet = unescaped(rest);
            book.sheetNames.append(sheet);
        } else if (!word.isEmpty()) {
            const int second = rest.indexOf(' ');
            const QString address = QString::fromLatin1(second < 0 ? rest : rest.left(second));
            const QByteArray detail = second < 0 ? QByteArray() : rest.mid(second + 1);
            StandinCell& cell = book.cells[sheet][address];
            if (word == "cell") {
                const int third = detail.indexOf(' ');
                cell.kind = QString::fromLatin1(third < 0 ? detail : detail.left(third));
                cell.value = third < 0 ? QString() : unescaped(detail.mid(third + 1));
            } else if (word == "interior") {
                cell.interior = detail.toLong();
            } else if (word == "bold") {
                cell.bold = true;
            } else if (word == "fontcolor") {
                cell.fontColour = detail.toLong();
            }
        }
    }
    return book;
}

QMap<QString, StandinProcess> ReadStandinLog(const QString& path) {
    QMap<QString, StandinProcess> processes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return processes;
    // "<pid> new #3 Range", "<pid> release #3 Range", "<pid> call #3 Range.Value put ...", "<pid> quit", "<pid> exit"
    static const QRegularExpression line(QStringLiteral(R"(^(\d+) (\w+)(?: (#\d+))?(?: (.*))?$)"));
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(bytes).trimmed());
        if (!m.hasMatch()) continue;
        StandinProcess& process = processes[m.captured(1)];
        const QString event = m.captured(2);
        if (event == QLatin1String("new")) {
            process.unreleased.insert(m.captured(3));
            ++process.objectsMade;
        } else if (event == QLatin1String("release")) {
            process.unreleased.remove(m.captured(3));
        } else if (event == QLatin1String("quit")) {
            process.quit = true;
        } else if (event == QLatin1String("exit")) {
            process.exited = true;
        } else if (event == QLatin1String("call")) {
            process.calls.append(m.captured(4).section(QLatin1String(" -> "), 0, 0));
        }
    }
    return processes;
}
