/*
 * Converts values between Qt's types and the office's UNO types, with no state kept between calls.
 * Texts pass through one pair of functions that the path and cell conversions also use. Truth
 * values and colours first try their own type and then fall back on the number conversion, so what
 * counts as a number is decided in one place. Where a conversion returns bool, its output
 * parameter means something only after true.
 */
#include "unovalues.h"

#include "runtime/scriptpaths.h"

#include <QColor>
#include <QFileInfo>
#include <QUrl>

using namespace css;

OUString ToOUString(const QString& text) {
    // Both sides hold UTF-16, so the code units are copied as they are; the explicit length keeps
    // a zero character inside the text from cutting it short.
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()), text.size());
}

QString FromOUString(const OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

QByteArray MemberName(const QByteArray& member) {
    const int open = member.indexOf('(');
    return (open < 0 ? member : member.left(open)).trimmed().toLower();
}

bool NumberOf(const QVariant& value, double& number) {
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        number = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        // Read in the C locale whatever the user's settings: "1.5" is a number, "1,5" and an empty
        // text are not.
        number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool TruthOf(const QVariant& value, bool& truth) {
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("false")) {
            truth = text == QLatin1String("true");
            return true;
        }
    }
    // Other texts count by their number: "0" gives false, "2" gives true, "yes" fails.
    double number = 0;
    if (!NumberOf(value, number)) return false;
    truth = number != 0;
    return true;
}

bool OfficeColourOf(const QVariant& value, sal_Int32& rgb) {
    if (value.userType() == QMetaType::QColor) {
        const QColor colour = value.value<QColor>();
        if (!colour.isValid()) return false;
        rgb = (colour.red() << 16) | (colour.green() << 8) | colour.blue();
        return true;
    }
    double number = 0;
    if (!NumberOf(value, number) || number < 0 || number > 0xFFFFFF) return false;
    const auto bgr = static_cast<sal_Int32>(number);
    // Red and blue change places and green stays: 255, Excel's red, becomes 0xFF0000.
    rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return true;
}

int ExcelColourOf(sal_Int32 rgb) {
    if (rgb < 0) return 0xFFFFFF;
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

QString ColumnName(sal_Int32 column) {
    QString name;
    // The letters have no zero digit, hence the n - 1 in both places. Column 27 starts as n = 28:
    // 27 % 26 gives B, then n = 27 / 26 = 1 gives A, so the name is "AB".
    for (sal_Int32 n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

QString AddressText(const table::CellRangeAddress& address) {
    const auto cell = [](sal_Int32 column, sal_Int32 row) {
        return QStringLiteral("$%1$%2").arg(ColumnName(column)).arg(row + 1);
    };
    const QString start = cell(address.StartColumn, address.StartRow);
    if (address.StartColumn == address.EndColumn && address.StartRow == address.EndRow) return start;
    return start + QLatin1Char(':') + cell(address.EndColumn, address.EndRow);
}

OUString FileUrl(const QString& scriptPath) {
    const QString path = QFileInfo(ToPlatformPath(scriptPath)).absoluteFilePath();
    // Fully encoded, so a space in the path becomes %20.
    return ToOUString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

QString LocalPath(const OUString& url) {
    // Empty when the URL is not a file URL.
    return QUrl(FromOUString(url)).toLocalFile();
}

SaveFilter FilterForPath(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xlsx")) return {"Calc MS Excel 2007 XML", false, false};
    if (extension == QLatin1String("xlsm")) return {"Calc MS Excel 2007 VBA XML", false, false};
    if (extension == QLatin1String("xls")) return {"MS Excel 97", false, true};
    if (extension == QLatin1String("ods")) return {"calc8", false, true};
    if (extension == QLatin1String("csv")) return {"Text - txt - csv (StarCalc)", false, false};
    if (extension == QLatin1String("pdf")) return {"calc_pdf_Export", true, false};
    return {};
}

bool FilterEncrypts(const OUString& filterName) {
    // Must name the same filters that FilterForPath marks as encrypting, or the two answers drift
    // apart.
    return filterName == "MS Excel 97" || filterName == "calc8";
}

beans::PropertyValue Named(const char* name, const uno::Any& value) {
    beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

uno::Sequence<beans::PropertyValue> PropertySequence(const std::vector<beans::PropertyValue>& properties) {
    uno::Sequence<beans::PropertyValue> sequence(static_cast<sal_Int32>(properties.size()));
    for (size_t i = 0; i < properties.size(); ++i)
        sequence[static_cast<sal_Int32>(i)] = properties[i];
    return sequence;
}

QVariant FromAny(const uno::Any& value) {
    double number = 0;
    OUString text;
    bool truth = false;
    // The extraction to bool takes only a boolean, so a cell holding 1 stays a number.
    if (value >>= truth) return truth;
    if (value >>= number) return NumberValue(number);
    // An empty text reads the same as an empty cell.
    if (value >>= text) return text.isEmpty() ? QVariant() : QVariant(FromOUString(text));
    return QVariant();
}
