/*
 * Cuts a leading label off a statement by matching the whole text; a statement that does not match
 * comes back unchanged.
 */
#include "labels.h"

#include "runtime/wholetextpattern.h"

namespace {
QString strip(const QString& statement, const QRegularExpression& pattern) {
    if (!statement.contains(':')) return statement;
    const QRegularExpressionMatch m = pattern.match(statement);
    return m.hasMatch() ? m.captured(1).trimmed() : statement;
}

} // namespace

QString StripLabel(const QString& statement) {
    static const QRegularExpression label = CompileWholeTextPattern(R"([^"\(]+:(.*))");
    return strip(statement, label);
}

QString StripLabelForBraceCheck(const QString& statement) {
    // The greedy match may cross "(": "a: f(b:c)" leaves "c)" here but "f(b:c)" in StripLabel.
    static const QRegularExpression label = CompileWholeTextPattern(R"([^"]+:(.*))");
    return strip(statement, label);
}
