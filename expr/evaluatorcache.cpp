/*
 * Keeps the plans of texts met during a run, in memos by kind of plan, so that a text seen again
 * need not be planned again. A getter hands its memo the text and a function that makes the plan
 * when it is needed. The memos share one count, bytes, to which plans may add as they grow, and
 * TrimEvaluatorCache compares it with the bound. Plans are returned by reference, so clear() must
 * run only while no evaluation is using one.
 */
#include "evaluatorcache.h"

#include "runtime/variablestore.h"

const TermPlan& EvaluatorCache::term(const QString& text) {
    return terms_.get(text, [this](const QString& t) { return MakeTermPlan(t, context_.variables); });
}

const ArithmeticPlan& EvaluatorCache::arithmetic(const QString& text) {
    return arithmetic_.get(text, [this](const QString& t) {
        ArithmeticPlan made = CompileArithmetic(context_, t);
        // The plan makes more as it is used; this lets that growth reach the cache's total, which
        // the bound is checked against.
        made.growth.alsoCountedIn = &bytes;
        return made;
    });
}

const RewrittenPlan& EvaluatorCache::rewritten(const QString& text, ReduceStage stage) {
    // The same text taken up from another stage is reduced differently, so the two stages must not
    // share a memo.
    TextMemo<RewrittenPlan>& memo = stage == ReduceStage::Groups ? rewrittenGroups_ : rewrittenProducts_;
    return memo.get(text, [this, stage](const QString& t) {
        RewrittenPlan made{CompileReduceStep(context_, CellsOf(t), stage, 0), {}, 0};
        made.growth.alsoCountedIn = &bytes;
        made.bytes = sizeof(RewrittenPlan) + made.first.bytes;
        return made;
    });
}

const StringPlan& EvaluatorCache::string(const QString& text) {
    return strings_.get(text, [this](const QString& t) { return DecideString(context_, t); });
}

const ComparisonPlan& EvaluatorCache::comparison(const QString& text) {
    return comparisons_.get(text, [this](const QString& t) { return DecideComparison(context_, t); });
}

// Compiles with reducing left false. A text written out halfway through a reduction does not come
// through here; evaluateCondition plans it for that one evaluation.
const ConditionPlan& EvaluatorCache::condition(const QString& text) {
    return conditions_.get(text, [this](const QString& t) { return CompileCondition(context_, t); });
}

const KeptArguments& EvaluatorCache::arguments(const QString& text) {
    return arguments_.get(text, [](const QString& t) {
        KeptArguments kept{SplitArguments(t), true, sizeof(KeptArguments)};
        for (const QString& argument : kept.arguments) {
            kept.bytes += TextBytes(argument);
            // A quoted literal has exactly two quotes, one at each end: "a"+"b" also begins and
            // ends with one but holds four, so it does not count as a literal.
            const bool literal = (argument.size() >= 2 && argument.startsWith(QLatin1Char('"')) &&
                                  argument.endsWith(QLatin1Char('"')) && argument.count(QLatin1Char('"')) == 2) ||
                                 MatchValuePattern(ValuePattern::IntLiteral, argument) ||
                                 MatchValuePattern(ValuePattern::DecimalLiteral, argument);
            kept.plain = kept.plain && (literal || IsPlainName(argument));
        }
        return kept;
    });
}

Variable* EvaluatorCache::named(const QString& name) {
    const NamedSlot& slot = names_.get(name, [this](const QString& n) {
        return NamedSlot{context_.variables.plannedSlot(n), sizeof(NamedSlot)};
    });
    // Only the planned slot is kept, not the answer: resolve is asked again on each call.
    return context_.variables.resolve(slot.planned, name);
}

size_t EvaluatorCache::entries() const {
    return terms_.count() + arithmetic_.count() + rewrittenGroups_.count() + rewrittenProducts_.count() +
           strings_.count() + comparisons_.count() + conditions_.count() + arguments_.count() + names_.count();
}

// A memo added to the class must be added here and in entries() too.
void EvaluatorCache::clear() {
    terms_.clear();
    arithmetic_.clear();
    rewrittenGroups_.clear();
    rewrittenProducts_.clear();
    strings_.clear();
    comparisons_.clear();
    conditions_.clear();
    arguments_.clear();
    names_.clear();
    bytes = 0;
}

EvaluatorCache& CacheOf(RunContext& context) {
    if (!context.evaluatorCache) context.evaluatorCache = std::make_unique<EvaluatorCache>(context);
    return static_cast<EvaluatorCache&>(*context.evaluatorCache);
}

size_t EvaluatorCacheBytes(const RunContext& context) {
    return context.evaluatorCache ? static_cast<const EvaluatorCache&>(*context.evaluatorCache).bytes : 0;
}

size_t EvaluatorCacheEntries(const RunContext& context) {
    return context.evaluatorCache ? static_cast<const EvaluatorCache&>(*context.evaluatorCache).entries() : 0;
}
