#include "bracecheck.h"

#include "exec/labels.h"

#include <algorithm>
#include <climits>
#include <vector>

// A "{" is tested after its label is stripped, but the partner scan counts raw statements only. Both
// scans are answered from prefix sums, so thousands of braces cost one pass instead of one scan each.
QList<BraceError> CheckBraces(const QStringList& statements) {
    const int n = statements.size();
    QList<BraceError> errors;
    std::vector<int> weight(n); // raw "{" is +1, raw "}" is -1
    for (int i = 0; i < n; ++i)
        weight[i] = statements[i] == QLatin1String("{") ? 1 : statements[i] == QLatin1String("}") ? -1 : 0;

    // Forward: the "{" at k is matched when the running depth after k falls one below its level at k.
    std::vector<int> level(n + 1, 0); // level[i]: sum of weights before i
    for (int i = 0; i < n; ++i)
        level[i + 1] = level[i] + weight[i];
    std::vector<int> lowestAfter(n + 1, INT_MAX); // lowestAfter[i]: min of level[j] for j > i
    for (int i = n - 1; i >= 0; --i)
        lowestAfter[i] = std::min(lowestAfter[i + 1], level[i + 1]);
    for (int k = 0; k < n; ++k) {
        if (StripLabelForBraceCheck(statements[k]) != QLatin1String("{")) continue;
        // Scanning from k + 1 with depth 1: depth after j is 1 + level[j+1] - level[k+1].
        if (lowestAfter[k + 1] > level[k + 1] - 1) {
            errors.append({k, QStringLiteral("{ 没有对应的 }")});
            break;
        }
    }

    // Backward: scanning back from k - 1 with depth 1, the depth before j is 1 - (level[k] - level[j]);
    // the "}" at k is matched when some level[j], j < k, is one below level[k].
    std::vector<int> lowestBefore(n + 1, INT_MAX); // lowestBefore[k]: min of level[j] for j < k
    for (int k = 1; k <= n; ++k)
        lowestBefore[k] = std::min(lowestBefore[k - 1], level[k - 1]);
    for (int k = n - 1; k >= 0; --k) {
        if (StripLabelForBraceCheck(statements[k]) != QLatin1String("}")) continue;
        if (lowestBefore[k] > level[k] - 1) {
            errors.append({k, QStringLiteral("} 没有对应的 {")});
            break;
        }
    }
    return errors;
}
