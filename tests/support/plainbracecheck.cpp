#include "plainbracecheck.h"

#include "exec/labels.h"

// From each "{" (label stripped) scan forward counting raw braces until its partner; the first without one is
// the error. Then from each "}" scan backward, the last first.
QList<BraceError> PlainBraceCheck(const QStringList& s) {
    QList<BraceError> errors;
    for (int k = 0; k < s.size(); ++k) {
        if (StripLabelForBraceCheck(s[k]) != QLatin1String("{")) continue;
        int depth = 1;
        for (int j = k + 1; j < s.size() && depth > 0; ++j)
            depth += s[j] == QLatin1String("{") ? 1 : s[j] == QLatin1String("}") ? -1 : 0;
        if (depth > 0) {
            errors.append({k, QStringLiteral("{ 没有对应的 }")});
            break;
        }
    }
    for (int k = s.size() - 1; k >= 0; --k) {
        if (StripLabelForBraceCheck(s[k]) != QLatin1String("}")) continue;
        int depth = 1;
        for (int j = k - 1; j >= 0 && depth > 0; --j)
            depth += s[j] == QLatin1String("}") ? 1 : s[j] == QLatin1String("{") ? -1 : 0;
        if (depth > 0) {
            errors.append({k, QStringLiteral("} 没有对应的 {")});
            break;
        }
    }
    return errors;
}
