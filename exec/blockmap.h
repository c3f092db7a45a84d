// Where the jumps of one instruction list land: matching braces, loop headers, label targets and the loop
// a break leaves. Computed once per list, so a jump never rescans the statements.
#pragma once

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class InstructionList;

enum class HeaderKind { None, Loop, While, For };

// The kind of loop header a raw statement is ("loop(...)", "while(...)", "for(...)"), labels not stripped.
HeaderKind LoopHeaderKind(const QString& statement);

class BlockMap {
public:
    explicit BlockMap(const QStringList& statements);

    int count() const { return statements_.size(); }
    const QString& statement(int index) const { return statements_.at(index); }
    // Statement index exists and is exactly "{".
    bool opensBlock(int index) const { return shapeAt(index) == Shape::Open; }
    // Statement index exists and is exactly "else".
    bool isElse(int index) const { return shapeAt(index) == Shape::Else; }

    // The "}" closing the block whose "{" is taken to stand at headerIndex + 1: the scan starts at
    // headerIndex + 2 with depth 1 (the statement at headerIndex + 1 is not examined); -2 when the list
    // ends first.
    int blockEnd(int headerIndex) const;
    // The "{" matching the "}" at closeIndex, scanning back from closeIndex - 1 with depth 1; -1 for none.
    int blockStart(int closeIndex) const;

    HeaderKind headerKind(int index) const { return kinds_[static_cast<size_t>(index)]; }

    // The first statement that starts with target followed by ":"; -1 for none.
    int labelTarget(const QString& target) const;

    // The nearest loop header above breakIndex whose block holds breakIndex; -1 for none.
    int enclosingLoop(int breakIndex) const;

private:
    enum class Shape : unsigned char { Other, Open, Close, Else };
    Shape shapeAt(int index) const {
        return index >= 0 && index < count() ? shapes_[static_cast<size_t>(index)] : Shape::Other;
    }

    QStringList statements_;
    std::vector<Shape> shapes_;
    std::vector<int> nextLower_; // for every position s of the depth profile, the first later one below it
    std::vector<int> prevLower_; // for every position, the last earlier one below it
    std::vector<HeaderKind> kinds_;
    std::vector<int> loopHeaders_; // ascending
    // Filled on first use; the list never changes under one map.
    mutable QHash<QString, int> labels_;
    mutable std::vector<int> breakTargets_;
};

// The map of the list as it is now: rebuilt when the list has been replaced (refresh) since the last use.
class JumpTables {
public:
    const BlockMap& current(const InstructionList& list);

private:
    int generation_ = -1;
    std::unique_ptr<BlockMap> map_;
};
