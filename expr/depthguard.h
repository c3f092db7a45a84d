// Bounds the nesting of evaluator calls (parenthesised groups, calls inside calls), so that a text with
// thousands of nested parentheses ends in a line error instead of overflowing the stack.
#pragma once

#include "runtime/runcontext.h"

#include <QString>

class DepthGuard {
public:
    static constexpr int kMaxDepth = 200;

    // Enters one level; past the limit, reports the line error once per run and tooDeep() is true.
    explicit DepthGuard(RunContext& context) : context_(context) {
        if (++context_.expressionDepth > kMaxDepth) {
            tooDeep_ = true;
            if (context_.running) context_.ReportLineError(QStringLiteral(" 表达式嵌套过深"));
        }
    }
    ~DepthGuard() { --context_.expressionDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    bool tooDeep() const { return tooDeep_; }

private:
    RunContext& context_;
    bool tooDeep_ = false;
};
