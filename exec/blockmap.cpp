#include "blockmap.h"

#include "runtime/instructionlist.h"

#include <algorithm>

namespace {

constexpr int kUnknown = -3;

bool isCall(const QString& statement, QLatin1String keyword) {
    // keyword "(" ... ")" with anything (also nothing) in between
    return statement.size() > keyword.size() && statement.startsWith(keyword) && statement.endsWith(')');
}

} // namespace

HeaderKind LoopHeaderKind(const QString& statement) {
    if (isCall(statement, QLatin1String("loop("))) return HeaderKind::Loop;
    if (isCall(statement, QLatin1String("while("))) return HeaderKind::While;
    if (isCall(statement, QLatin1String("for("))) return HeaderKind::For;
    return HeaderKind::None;
}

// The brace scans of the language are walks over the depth profile level[k] (raw "{" before k minus raw
// "}" before k): a forward scan from s with depth 1 ends where the profile first falls below level[s], a
// backward scan from k - 1 ends at the last position before k below level[k]. Both are "next / previous
// lower" answers, computed for every position with one stack pass each.
BlockMap::BlockMap(const QStringList& statements) : statements_(statements) {
    const int n = statements_.size();
    std::vector<int> level(static_cast<size_t>(n) + 1, 0);
    kinds_.resize(static_cast<size_t>(n));
    shapes_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const QString& s = statements_[k];
        const Shape shape = s == QLatin1String("{")      ? Shape::Open
                            : s == QLatin1String("}")    ? Shape::Close
                            : s == QLatin1String("else") ? Shape::Else
                                                         : Shape::Other;
        shapes_[static_cast<size_t>(k)] = shape;
        const int weight = shape == Shape::Open ? 1 : shape == Shape::Close ? -1 : 0;
        level[k + 1] = level[k] + weight;
        kinds_[k] = LoopHeaderKind(s);
        if (kinds_[k] != HeaderKind::None) loopHeaders_.push_back(k);
    }

    nextLower_.assign(level.size(), -1);
    std::vector<int> stack;
    for (int t = 0; t <= n; ++t) {
        while (!stack.empty() && level[t] < level[stack.back()]) {
            nextLower_[stack.back()] = t;
            stack.pop_back();
        }
        stack.push_back(t);
    }
    prevLower_.assign(level.size(), -1);
    stack.clear();
    for (int t = n; t >= 0; --t) {
        while (!stack.empty() && level[t] < level[stack.back()]) {
            prevLower_[stack.back()] = t;
            stack.pop_back();
        }
        stack.push_back(t);
    }
    breakTargets_.assign(static_cast<size_t>(n), kUnknown);
}

int BlockMap::blockEnd(int headerIndex) const {
    const int start = headerIndex + 2;
    if (start < 0 || start >= count()) return -2;
    const int lower = nextLower_[static_cast<size_t>(start)];
    return lower < 0 ? -2 : lower - 1;
}

int BlockMap::blockStart(int closeIndex) const {
    if (closeIndex <= 0 || closeIndex >= count()) return -1;
    return prevLower_[static_cast<size_t>(closeIndex)];
}

int BlockMap::labelTarget(const QString& target) const {
    const auto cached = labels_.constFind(target);
    if (cached != labels_.constEnd()) return *cached;
    const QString prefix = target + QLatin1Char(':');
    int found = -1;
    for (int k = 0; k < count() && found < 0; ++k)
        if (statements_[k].startsWith(prefix)) found = k;
    labels_.insert(target, found);
    return found;
}

int BlockMap::enclosingLoop(int breakIndex) const {
    if (breakIndex < 0 || breakIndex >= count()) return -1;
    int& answer = breakTargets_[static_cast<size_t>(breakIndex)];
    if (answer != kUnknown) return answer;
    answer = -1;
    // Loops that ended before the break, and headers without a block, do not hold it.
    auto it = std::lower_bound(loopHeaders_.begin(), loopHeaders_.end(), breakIndex);
    while (it != loopHeaders_.begin()) {
        const int header = *--it;
        if (!opensBlock(header + 1) || header + 1 >= breakIndex) continue;
        if (blockEnd(header) > breakIndex) {
            answer = header;
            break;
        }
    }
    return answer;
}

const BlockMap& JumpTables::current(const InstructionList& list) {
    // The generation is read before the statements: a list replaced in between is rebuilt next time.
    const int generation = list.generation();
    if (!map_ || generation != generation_) {
        map_ = std::make_unique<BlockMap>(list.snapshot());
        generation_ = generation;
    }
    return *map_;
}
