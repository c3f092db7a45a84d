// The decisions the evaluators took from texts alone during a run, kept for the texts they meet again:
// terms, arithmetic, string expressions, comparisons and conditions, and the texts that arithmetic writes
// out when a value does not fit its templates. Bounded: emptied whole between statements once it has
// outgrown its bound.
#pragma once

#include "expr/arithmeticplan.h"
#include "expr/conditionplan.h"
#include "expr/stringplan.h"
#include "expr/termplan.h"
#include "expr/textmemo.h"
#include "runtime/runcontext.h"

class EvaluatorCache : public RunExtension {
public:
    explicit EvaluatorCache(const Language& language) : language_(language) {}

    const TermPlan& term(const QString& text);
    const ArithmeticPlan& arithmetic(const QString& text);
    // The first step of the rewriting of a text written out with its values, from the stage it had reached.
    const ReduceStep& rewritten(const QString& text, ReduceStage stage);
    const StringPlan& string(const QString& text);
    const ComparisonPlan& comparison(const QString& text);
    const ConditionPlan& condition(const QString& text);

    // Approximate bytes held; the plans add what they make later.
    size_t bytes = 0;
    size_t entries() const;
    void clear();

private:
    const Language& language_;
    TextMemo<TermPlan> terms_{bytes};
    TextMemo<ArithmeticPlan> arithmetic_{bytes};
    TextMemo<ReduceStep> rewrittenGroups_{bytes};
    TextMemo<ReduceStep> rewrittenProducts_{bytes};
    TextMemo<StringPlan> strings_{bytes};
    TextMemo<ComparisonPlan> comparisons_{bytes};
    TextMemo<ConditionPlan> conditions_{bytes};
};

// The run's cache, made on first use.
EvaluatorCache& CacheOf(RunContext& context);

// The bound, in approximate bytes.
constexpr size_t kEvaluatorCacheBound = size_t(16) << 20;

// Called between statements, when no kept decision is in use: empties the cache once it holds more than the
// bound.
void TrimEvaluatorCache(RunContext& context);

// What the run's cache holds now (0 bytes when it has none), for benchmarks and tests.
size_t EvaluatorCacheBytes(const RunContext& context);
size_t EvaluatorCacheEntries(const RunContext& context);
