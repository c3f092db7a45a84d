// The plans of the texts that a run builds as it goes (arguments cut out of a call, texts written out with
// values), kept for the texts it meets again: terms, arithmetic, string expressions, comparisons and
// conditions. Bounded: emptied whole between statements once it has outgrown its bound.
#pragma once

#include "expr/arithmeticplan.h"
#include "expr/conditionplan.h"
#include "expr/stringplan.h"
#include "expr/termplan.h"
#include "expr/textmemo.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"

// A call's argument text cut into its arguments.
struct KeptArguments {
    QStringList arguments;
    bool plain = false; // every argument a literal or a plain name
    size_t bytes = 0;
};

// The slot of the variable a name of a call's arguments names (see VariableTable::resolve).
struct NamedSlot {
    Variable* planned = nullptr;
    size_t bytes = 0;
};

// The rest of a rewriting from a text written out with its values.
struct RewrittenPlan {
    ReduceStep first;
    mutable PlanGrowth growth;
    size_t bytes = 0;
};

class EvaluatorCache : public RunExtension {
public:
    explicit EvaluatorCache(RunContext& context) : context_(context) {}

    const TermPlan& term(const QString& text);
    const ArithmeticPlan& arithmetic(const QString& text);
    // The rewriting of a text written out with its values, from the stage it had reached.
    const RewrittenPlan& rewritten(const QString& text, ReduceStage stage);
    const StringPlan& string(const QString& text);
    const ComparisonPlan& comparison(const QString& text);
    const ConditionPlan& condition(const QString& text);
    const KeptArguments& arguments(const QString& text);
    Variable* named(const QString& name);

    // Approximate bytes held; the plans add what they make later.
    size_t bytes = 0;
    size_t entries() const;
    void clear();

private:
    RunContext& context_;
    TextMemo<TermPlan> terms_{bytes};
    TextMemo<ArithmeticPlan> arithmetic_{bytes};
    TextMemo<RewrittenPlan> rewrittenGroups_{bytes};
    TextMemo<RewrittenPlan> rewrittenProducts_{bytes};
    TextMemo<StringPlan> strings_{bytes};
    TextMemo<ComparisonPlan> comparisons_{bytes};
    TextMemo<ConditionPlan> conditions_{bytes};
    TextMemo<KeptArguments> arguments_{bytes};
    TextMemo<NamedSlot> names_{bytes};
};

// The run's cache, made on first use.
EvaluatorCache& CacheOf(RunContext& context);

// The bound, in approximate bytes.
constexpr size_t kEvaluatorCacheBound = size_t(16) << 20;

// Called between statements, when no plan of the cache is in use: empties the cache once it holds more than
// the bound.
inline void TrimEvaluatorCache(RunContext& context) {
    if (!context.evaluatorCache) return;
    EvaluatorCache& cache = static_cast<EvaluatorCache&>(*context.evaluatorCache);
    if (cache.bytes > kEvaluatorCacheBound) cache.clear();
}

// What the run's cache holds now (0 bytes when it has none), for benchmarks and tests.
size_t EvaluatorCacheBytes(const RunContext& context);
size_t EvaluatorCacheEntries(const RunContext& context);
