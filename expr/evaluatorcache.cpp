/*
 * Keeps one memo per kind of decision, keyed by the expression text, and makes an entry through
 * the maker passed with the lookup. The run context owns the cache, which is created on first use,
 * and all memos share one byte counter. Trimming belongs between statements, because evaluators
 * hold references into the memos while they work.
 */
#include "evaluatorcache.h"

const TermPlan& EvaluatorCache::term(const QString& text) {
    return terms_.get(text, MakeTermPlan);
}

const ArithmeticPlan& EvaluatorCache::arithmetic(const QString& text) {
    return arithmetic_.get(text, [this](const QString& t) { return CompileArithmetic(language_, t); });
}

const ReduceStep& EvaluatorCache::rewritten(const QString& text, ReduceStage stage) {
    // The first step depends on the stage as well as the text, so a single memo keyed by text
    // alone could return a step compiled for the other stage.
    TextMemo<ReduceStep>& memo = stage == ReduceStage::Groups ? rewrittenGroups_ : rewrittenProducts_;
    return memo.get(text, [stage](const QString& t) { return CompileReduceStep(CellsOf(t), stage, 0); });
}

const StringPlan& EvaluatorCache::string(const QString& text) {
    return strings_.get(text, [this](const QString& t) { return DecideString(language_, t); });
}

const ComparisonPlan& EvaluatorCache::comparison(const QString& text) {
    return comparisons_.get(text, DecideComparison);
}

const ConditionPlan& EvaluatorCache::condition(const QString& text) {
    return conditions_.get(text, CompileCondition);
}

size_t EvaluatorCache::entries() const {
    return terms_.count() + arithmetic_.count() + rewrittenGroups_.count() + rewrittenProducts_.count() +
           strings_.count() + comparisons_.count() + conditions_.count();
}

void EvaluatorCache::clear() {
    terms_.clear();
    arithmetic_.clear();
    rewrittenGroups_.clear();
    rewrittenProducts_.clear();
    strings_.clear();
    comparisons_.clear();
    conditions_.clear();
    // Plans can point to term plans held in another memo, so all are emptied together before the
    // shared count restarts.
    bytes = 0;
}

EvaluatorCache& CacheOf(RunContext& context) {
    if (!context.evaluatorCache) context.evaluatorCache = std::make_unique<EvaluatorCache>(context.language);
    return static_cast<EvaluatorCache&>(*context.evaluatorCache);
}

void TrimEvaluatorCache(RunContext& context) {
    if (!context.evaluatorCache) return;
    EvaluatorCache& cache = static_cast<EvaluatorCache&>(*context.evaluatorCache);
    // Exactly 16777216 bytes (16 << 20) is still kept; one more empties everything.
    if (cache.bytes > kEvaluatorCacheBound) cache.clear();
}

size_t EvaluatorCacheBytes(const RunContext& context) {
    return context.evaluatorCache ? static_cast<const EvaluatorCache&>(*context.evaluatorCache).bytes : 0;
}

size_t EvaluatorCacheEntries(const RunContext& context) {
    return context.evaluatorCache ? static_cast<const EvaluatorCache&>(*context.evaluatorCache).entries() : 0;
}
