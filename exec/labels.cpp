#include "labels.h"

#include <QRegularExpression>

namespace {
QString strip(const QString& statement, const QRegularExpression& pattern) {
    if (!statement.contains(':'))
        return statement;
    const QRegularExpressionMatch m = pattern.match(statement);
    return m.hasMatch() ? m.captured(1).trimmed() : statement;
}

QRegularExpression wholeText(const char* pattern) {
    QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::DotMatchesEverythingOption);
    re.optimize();
    return re;
}
} // namespace

QString StripLabel(const QString& statement) {
    static const QRegularExpression label = wholeText(R"(\A[^"\(]+:(.*)\z)");
    return strip(statement, label);
}

QString StripLabelForBraceCheck(const QString& statement) {
    static const QRegularExpression label = wholeText(R"(\A[^"]+:(.*)\z)");
    return strip(statement, label);
}
