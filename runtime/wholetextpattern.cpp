/*
 * Anchors a pattern at both ends of the text before compiling it.
 */
#include "wholetextpattern.h"

QRegularExpression CompileWholeTextPattern(const QString& pattern) {
    // The group keeps alternatives inside the anchors: without it "a|b" would accept "ax". Being
    // non-capturing, it leaves the pattern's own group numbers unchanged.
    QRegularExpression re(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                          QRegularExpression::DotMatchesEverythingOption |
                              QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

QRegularExpression CompileWholeTextPattern(const char* pattern) {
    return CompileWholeTextPattern(QString::fromUtf8(pattern));
}
