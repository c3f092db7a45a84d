// The interpreter's plans against the reference evaluators, which decide every text anew as the language
// defines it: random expressions, conditions, statements and scripts from a small grammar of the language
// (malformed ones included), each run both ways from the same variables, must give the same values,
// variables, output and line errors. The interpreter keeps its plans throughout, so that what it decided for
// one set of values is reused with others (negative and large intermediate values, errors, nesting near its
// limit).
#include "evalcontext.h"
#include "exec/dispatch.h"
#include "exec/preparation.h"
#include "expr/arithmetic.h"
#include "expr/conditions.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/stringexpression.h"
#include "support/referenceevaluators.h"
#include "support/referencescript.h"
#include "support/scriptharness.h"

#include <QRandomGenerator>
#include <QtTest>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// --- the grammar ---------------------------------------------------------------------------------------

class Grammar {
public:
    // The seed fixes the whole sequence of draws: two Grammar objects with one seed, asked the
    // same things in the same order, give the same answers. agree() relies on this to give both
    // sides equal variables.
    explicit Grammar(quint32 seed) : random_(seed) {}

    // Draws from 0 to n - 1; callers pass a positive n.
    int below(int n) { return static_cast<int>(random_.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // The list is complete before the draw, so items made by calls, such as integer() in
    // stringTerm(), use up random numbers even when another item is chosen. An item listed twice
    // is twice as likely. The list must not be empty.
    template <class T> T pick(std::initializer_list<T> items) { return items.begin()[below(int(items.size()))]; }
    QString blank() { return chance(12) ? pick<QString>({" ", "  ", "\t"}) : QString(); }

    QString integer() {
        // Both ends of the 32-bit range, a number beyond it, leading zeros and a signed zero, so
        // that number reading is tried at its edges as well as arithmetic.
        return pick<QString>({"0", "1", "2", "3", "7", "-3", "10", "12", "100000", "1000000", "2147483647",
                              "-2147483648", "99999999999", "003", "-0"});
    }
    QString decimal() { return pick<QString>({".5", "1.5", "-2.25", "0.0001", "1234567.5", "3.", "1e3", "2.0"}); }
    // Names of every store, names in two stores, a list, and names nothing defines.
    QString name() { return pick<QString>({"a", "b", "c", "d", "e", "s", "t", "x", "l", "u", "var_icnt"}); }
    QString quoted() {
        // Operators, parentheses and doubled quotes inside the literals try the places where a
        // text is split: a sign or "&&" here stands within quotes. The escapes are two characters
        // in the script, a backslash and a letter.
        return pick<QString>({"\"\"", "\"ab\"", "\"a+b\"", "\"x-1\"", "\"\\n\"", "\"\\r\\n\"", "\"12\"", "\"(\"",
                              "\")\"", "\"a\"\"b\"", "\"<b>\"", "\"==\"", "\"&&\"", "\"中\""});
    }

    // Draws 7 to 9 fall to the default, so three calls in ten are a plain strlen of a name. Nested
    // arguments are made with depth + 1, which is what brings the recursion to its end.
    QString call(int depth) {
        switch (below(10)) {
        case 0:
            return "strlen(" + stringExpression(depth + 1) + ")";
        case 1:
            return "strmid(" + name() + "," + arithmetic(depth + 1) + "," + integer() + ")";
        case 2:
            return "strindexof(s," + quoted() + ",0)";
        case 3:
            // The list starts with two items, so index 5 lies outside it; the last form leaves the
            // index out.
            return pick<QString>({"strlistlen(l)", "strlistat(l,0)", "strlistat(l,5)", "strlistat(l)"});
        case 4:
            return "strtrim(" + stringExpression(depth + 1) + ")";
        case 5:
            return pick<QString>({"strtolower(s)", "strtoupper(t)", "strmid(a)", "strlen()", "strlen (s)"});
        case 6:
            return "strreplace(s," + quoted() + "," + quoted() + ")";
        default:
            return "strlen(" + name() + ")";
        }
    }

    QString arithmeticTerm(int depth) {
        // Beyond depth 4 only choices 0 to 5 remain: numbers and names, which do not recurse.
        // Without this cut, groups and calls could go on producing each other without a limit.
        const int choice = depth > 4 ? below(6) : below(11);
        switch (choice) {
        case 0:
        case 1:
            return integer();
        case 2:
            return decimal();
        case 3:
        case 4:
        case 5:
            return name();
        case 6:
            return pick<QString>({"a++", "++b", "c--", "--a", "d++", "u++", "s++"});
        case 7:
        case 8:
            return "(" + blank() + arithmetic(depth + 1) + blank() + ")";
        case 9:
            return call(depth);
        default:
            return quoted();
        }
    }

    QString arithmetic(int depth = 0) {
        QString text = arithmeticTerm(depth);
        // Up to three further terms near the top, at most one from depth 4 on, which keeps the
        // texts from growing with every level.
        const int more = depth > 3 ? below(2) : below(4);
        // The operators include pairs such as "--" and "*-", so that a sign directly after an
        // operator, and a "--" between two names, come up regularly.
        for (int i = 0; i < more; ++i)
            text += blank() + pick<QString>({"+", "-", "*", "/", "+", "-", "*", "--", "*-", "+-"}) + blank() +
                    arithmeticTerm(depth);
        return text;
    }

    QString stringTerm(int depth) {
        // The same cut as in arithmeticTerm(): beyond depth 3 the draw stays below 4 and no call
        // is made.
        switch (below(depth > 3 ? 4 : 6)) {
        case 0:
        case 1:
            return quoted();
        case 2:
            return name();
        case 3:
            return pick<QString>({integer(), decimal(), "s++", "t--", "u++"});
        default:
            return call(depth);
        }
    }

    QString stringExpression(int depth = 0) {
        QString text = stringTerm(depth);
        const int more = below(depth > 3 ? 2 : 4);
        for (int i = 0; i < more; ++i)
            text += blank() + pick<QString>({"+", "+", "-"}) + blank() + stringTerm(depth);
        return text;
    }

    QString comparison(int depth) {
        // The empty operator gives a bare truth test, one time in eight; "==" is listed twice and
        // comes up two times in eight.
        const QString op = pick<QString>({"==", "!=", ">=", "<=", ">", "<", "", "=="});
        // Each side is drawn separately as arithmetic or text, so mixed comparisons occur.
        // Starting at depth + 2 keeps the sides shorter than an expression that stands alone.
        QString left = chance(50) ? arithmetic(depth + 2) : stringExpression(depth + 2);
        if (op.isEmpty()) return (chance(20) ? "!" : "") + left;
        const QString right = chance(50) ? arithmetic(depth + 2) : stringExpression(depth + 2);
        return (chance(15) ? "!" : "") + left + blank() + op + blank() + right;
    }

    QString condition(int depth = 0) {
        // Conditions branch at depths 0 to 2 only. There, 40 in 100 are comparisons, 18 are groups
        // (30 of the remaining 60 in a hundred) and 42 are chains. Chains are joined without
        // parentheses, so "&&" and "||" also meet on one level.
        if (depth > 2 || chance(40)) return comparison(depth);
        if (chance(30)) return "(" + condition(depth + 1) + ")";
        return condition(depth + 1) + blank() + pick<QString>({"&&", "||"}) + blank() + condition(depth + 1);
    }

    // One or two random edits: a stray or missing character of the kinds the evaluators look for.
    QString maybeBroken(QString text, int percent) {
        if (!chance(percent)) return text;
        for (int edits = 1 + below(2); edits > 0; --edits) {
            // The position may be one past the last character. Nothing can be removed there, so
            // that case, like an empty text, always inserts.
            const int at = text.isEmpty() ? 0 : below(text.size() + 1);
            if (chance(50) && !text.isEmpty() && at < text.size())
                text.remove(at, 1);
            else
                text.insert(at, pick<QString>({"(", ")", "\"", "+", "-", "*", "/", "=", "<", "!", "&", "|", ";", ",",
                                               " ", ":", "1", "a"}));
        }
        return text;
    }

    // Deeply nested groups around a product, near the nesting limit of the evaluators.
    QString deepGroups() {
        // below(10) gives 0 to 9, so the depth runs from kMaxDepth - 6 to kMaxDepth + 3: texts on
        // both sides of the limit, where the two evaluators must agree on the result as well as on
        // the error.
        const int depth = DepthGuard::kMaxDepth - 6 + below(10);
        return QString(depth, '(') + pick<QString>({"a*b", "-a*2", "a*b+(c)", "d/2"}) + QString(depth, ')') +
               pick<QString>({"", "*2", "+1"});
    }

    QString statement(int depth = 0) {
        // Repeated case labels are weights: of 14 draws, two assign to a number, two to a text,
        // and 12 and 13 fall to the default print.
        switch (below(14)) {
        case 0:
        case 1:
            return pick<QString>({"a", "b", "c", "x"}) + blank() + "=" + blank() + arithmetic(depth);
        case 2:
            return pick<QString>({"d", "e"}) + " = " + arithmetic(depth);
        case 3:
        case 4:
            return pick<QString>({"s", "t", "x"}) + "=" + stringExpression(depth);
        case 5:
            return "printf(" + stringExpression(depth) + ")";
        case 6:
            return pick<QString>({"a++", "--b", "s++", "t--", "u++", "x++"});
        case 7:
            // "n" is new in a case started by giveVariables(), while "a" and "s" exist already,
            // perhaps in the store of another type, as for "double a". The value is drawn without
            // regard to the declared type.
            return pick<QString>({"int ", "double ", "string "}) + pick<QString>({"n", "a", "s"}) + " = " +
                   (chance(50) ? arithmetic(depth) : stringExpression(depth));
        case 8:
            return "strlistappend(l," + stringExpression(depth) + ")";
        case 9:
            return "strlistremoveat(l," + arithmetic(depth) + ")";
        case 10:
            return "printf(" + call(depth) + ")";
        case 11:
            return "l = " + pick<QString>({"{\"a\",b,1}", "NULL", "{}", "s"});
        default:
            return "printf(" + name() + ")";
        }
    }

    // A script of declarations and a body with blocks, loops, jumps and prints; some statements broken.
    QString script() {
        // The declared names are those name() draws from, apart from the ones meant to be
        // undefined. "x" is declared twice, as a number and as a text, to put it in two stores.
        QStringList lines = {
            "int a = " + integer(), "int b = " + integer(),     "int c = 2",          "double d = " + decimal(),
            "double e = 0.5",       "string s = " + quoted(),   "string t = \"xyz\"", "int x = 4",
            "string x = \"q\"",     "strlist l = {\"p\",\"q\"}"};
        body(lines, 0, 6 + below(10));
        // Scripts are compared by output and errors, not by their variables. This last print
        // brings a wrong value into the output even if the body never showed it, provided the run
        // gets this far.
        lines << "printf(a+\",\"+b+\",\"+c+\",\"+d+\",\"+e+\",\"+s+\",\"+t+\",\"+x)";
        return lines.join('\n') + '\n';
    }

private:
    void body(QStringList& lines, int depth, int count) {
        for (int i = 0; i < count; ++i) {
            // From depth 3 on only plain statements are drawn, so blocks stop nesting there.
            const int choice = depth > 2 ? below(3) : below(9);
            switch (choice) {
            case 0:
            case 1:
            case 2:
                // The block depth is passed on as the expression depth too: statements in inner
                // blocks have simpler expressions.
                lines << maybeBroken(statement(depth), 8);
                break;
            case 3:
                lines << "if(" + maybeBroken(condition(), 5) + ")";
                block(lines, depth);
                if (chance(40)) {
                    lines << "else";
                    block(lines, depth);
                }
                break;
            case 4: {
                // The counter is named after the block depth, "i0", "i1", "i2", so that a nested
                // loop does not step the counter of the loop around it. The limit may be 0, which
                // gives a loop without a pass.
                const QString loopVariable = "i" + QString::number(depth);
                lines << "for(int " + loopVariable + "=0;" + loopVariable + "<" + QString::number(below(4)) + ";" +
                             loopVariable + pick<QString>({"++", "++", "=" + loopVariable + "+1"}) + ")";
                block(lines, depth, true);
                break;
            }
            case 5:
                lines << "loop(" + QString::number(below(4)) + ")";
                block(lines, depth, true);
                break;
            case 6:
                // Such a condition may hold for ever; the step limit in
                // randomScriptsAgreeBothWays() ends those runs.
                lines << "while(" + condition() + ")";
                block(lines, depth, true);
                break;
            case 7:
                lines << "label" + QString::number(i) + ": printf(" + stringExpression() + ")";
                // The target number is at most i, so jumps within this body lead backwards and can
                // repeat endlessly. The number may also belong to an item that is no label, and
                // since numbering restarts in each body, a label can occur more than once.
                if (chance(30)) lines << "goto label" + QString::number(below(i + 1));
                break;
            default:
                lines << "printf(" + name() + ")";
            }
        }
    }

    void block(QStringList& lines, int depth, bool loop = false) {
        // Loops always get braces, which lets a "break" be their last line; for them the chance is
        // not even drawn.
        if (!loop && chance(25)) { // a single statement without braces
            lines << statement(depth);
            return;
        }
        lines << "{";
        body(lines, depth + 1, 1 + below(3));
        if (loop && chance(20)) lines << "break";
        lines << "}";
    }

    // One generator serves all rules, so a new item or an extra draw anywhere changes the texts
    // that follow it under the fixed seeds of the tests.
    QRandomGenerator random_;
};

// --- the interpreter and the reference -------------------------------------------------------------------

// The variables a case starts from: the same for both sides.
void giveVariables(RunContext& context, Grammar& values) {
    // Also removes what the previous case declared, such as "n"; otherwise a case would depend on
    // the ones before it.
    context.clearVariables();
    // INT_MIN and INT_MAX bring sums and products to the ends of the integer range and beyond.
    const auto someInt = [&] { return values.pick<int>({0, 1, -1, 2, 5, -7, 1000000, 123456, INT_MIN, INT_MAX, 99}); };
    // The set holds both zeros, which stateOf() tells apart, and values such as 1e6 and 1e-5,
    // where a number written with six digits changes to an exponent.
    const auto someDouble = [&] {
        return values.pick<double>({0.0, -0.0, 0.5, -2.5, 1e6, 1234567.5, 1e-5, 3.0, -1e7, 0.333333});
    };
    // Some texts read as numbers, one is empty, one holds an operator and one is also the name of
    // a variable.
    const auto someText = [&] { return values.pick<QString>({"", "abc", "12", "-5", "a+b", "\\n", "x", "3.5"}); };
    context.intVars.insert("a", someInt());
    context.intVars.insert("b", someInt());
    context.intVars.insert("c", someInt());
    context.doubleVars.insert("d", someDouble());
    context.doubleVars.insert("e", someDouble());
    context.stringVars.insert("s", someText());
    context.stringVars.insert("t", someText());
    // x is in two stores: each chain takes it from the one it asks first.
    context.stringVars.insert("x", someText());
    context.intVars.insert("x", someInt());
    context.listVars.insert("l", {QStringLiteral("p"), someText()});
}

bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything an evaluation can change or show, written out so that two of them compare as texts.
QString stateOf(const EvalContext& eval) {
    const RunContext& context = eval.context;
    QStringList parts;
    // Taken as maps, so that names are listed in key order and two equal stores give equal text.
    const auto ints = context.intVars.toMap();
    const auto doubles = context.doubleVars.toMap();
    const auto strings = context.stringVars.toMap();
    const auto lists = context.listVars.toMap();
    for (auto it = ints.cbegin(); it != ints.cend(); ++it)
        parts << "int " + it.key() + "=" + QString::number(it.value());
    for (auto it = doubles.cbegin(); it != doubles.cend(); ++it) {
        double value = it.value();
        // The bits are written instead of digits: no rounding can hide a difference, and 0.0 ("0")
        // differs from -0.0 ("8000000000000000"). Values that are not a number all become "nan",
        // because their bits may differ without meaning.
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        parts << "double " + it.key() + "=" + (std::isnan(value) ? QStringLiteral("nan") : QString::number(bits, 16));
    }
    for (auto it = strings.cbegin(); it != strings.cend(); ++it)
        parts << "string " + it.key() + "=" + it.value();
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        parts << "list " + it.key() + "=" + it.value().join('|');
    // Only the number of variants is compared, not their contents.
    parts << "variants " + QString::number(context.variantVars.size());
    parts << "errors " + eval.errors().join(" / ");
    parts << "printed " + eval.emitter.printed.join(" / ");
    // The depth shows a nesting count that was not taken back after an error, which would
    // otherwise only disturb later evaluations.
    parts << "running " + QString::number(context.running) + " depth " + QString::number(context.expressionDepth);
    return parts.join('\n');
}

// The numbers matter: randomEvaluationsAgreeBothWays() casts a draw below 5 to a Kind, and the
// chosen cases carry it as an int. A new kind needs that 5 raised and an entry in each switch.
enum class Kind { Integer, Floating, Text, Condition, Statement };

// One evaluation from the given variables, by the interpreter or by the reference; the value as text.
QString evaluate(EvalContext& eval, Kind kind, const QString& text, bool byReference) {
    RunContext& context = eval.context;
    switch (kind) {
    case Kind::Integer:
        return QString::number(byReference ? reference::EvalIntExpression(context, text)
                                           : EvalIntExpression(context, text));
    case Kind::Floating: {
        const double value =
            byReference ? reference::EvalDoubleExpression(context, text) : EvalDoubleExpression(context, text);
        // The same form as in stateOf(), so that the sign of a zero counts in the result too.
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return std::isnan(value) ? QStringLiteral("nan") : QString::number(bits, 16);
    }
    case Kind::Text:
        return byReference ? reference::EvalStringExpression(context, text) : EvalStringExpression(context, text);
    case Kind::Condition: {
        const bool holds = byReference ? reference::EvalCondition(context, text) : EvalCondition(context, text);
        return holds ? QStringLiteral("true") : QStringLiteral("false");
    }
    case Kind::Statement:
        if (byReference)
            reference::DispatchStatement(context, text);
        else
            DispatchStatement(context, text);
        // A statement has no value; agree() sees its effect through stateOf() alone.
        return QString();
    }
    return QString();
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return "integer";
    case Kind::Floating:
        return "floating point";
    case Kind::Text:
        return "string";
    case Kind::Condition:
        return "condition";
    case Kind::Statement:
        return "statement";
    }
    return "";
}

} // namespace

// Qt Test runs the private slots on a single object, so both contexts live on from test to test,
// and plans made in one can be met again in the next.
class Reference : public QObject {
    Q_OBJECT
private slots:
    void randomEvaluationsAgreeBothWays();
    void randomScriptsAgreeBothWays();
    void chosenCasesAgreeBothWays_data();
    void chosenCasesAgreeBothWays();
    void refreshedListIsPlannedAnew();
    void cacheStaysWithinItsBound();

private:
    // Runs text of the kind from the same variables both ways (values seeds the variables); false and a
    // message when they differ.
    bool agree(Kind kind, const QString& text, quint32 values, QString* difference);

    // Only the interpreter evaluates here and only the reference in the other, so neither can
    // profit from what its counterpart left behind.
    EvalContext planned_;
    EvalContext reference_;
};

bool Reference::agree(Kind kind, const QString& text, quint32 values, QString* difference) {
    QString results[2], states[2];
    // Index 0 is the interpreter and index 1 the reference, in the results, the states and the
    // message.
    EvalContext* sides[2] = {&planned_, &reference_};
    for (int side = 0; side < 2; ++side) {
        EvalContext& eval = *sides[side];
        eval.reset();
        eval.emitter.printed.clear();
        // Built anew for each side from the same seed, so both draw identical variables. A
        // generator shared by the two sides would give the second one other values.
        Grammar variables(values);
        giveVariables(eval.context, variables);
        results[side] = evaluate(eval, kind, text, side == 1);
        // Taken after the evaluation, since increments, assignments, errors and prints are part of
        // what must agree.
        states[side] = stateOf(eval);
    }
    if (results[0] == results[1] && states[0] == states[1]) return true;
    *difference = QStringLiteral("%1 %2\nplans:     %3\n%4\nreference: %5\n%6")
                      .arg(QLatin1String(kindName(kind)), text, results[0], states[0], results[1], states[1]);
    return false;
}

void Reference::randomEvaluationsAgreeBothWays() {
    // A fixed seed: a failing case comes back on the next run of the same program.
    Grammar grammar(20240611);
    for (int i = 0; i < 3000; ++i) {
        const Kind kind = static_cast<Kind>(grammar.below(5));
        QString text;
        switch (kind) {
        case Kind::Integer:
        case Kind::Floating:
            // Three in a hundred number expressions are nested near the limit; the rest come from
            // the ordinary grammar.
            text = grammar.chance(3) ? grammar.deepGroups() : grammar.arithmetic();
            break;
        case Kind::Text:
            text = grammar.stringExpression();
            break;
        case Kind::Condition:
            text = grammar.condition();
            break;
        case Kind::Statement:
            text = grammar.statement();
            break;
        }
        text = grammar.maybeBroken(text, 15);
        // The same text from several sets of variables: the kept decisions made for the first are reused.
        for (int round = 0; round < 4; ++round) {
            QString difference;
            QVERIFY2(agree(kind, text, grammar.below(1 << 30), &difference), qPrintable(difference));
        }
    }
    // Checks that the test reached reused plans at all. Had the resets in agree() dropped them,
    // only those of the last text would be left, far fewer than a thousand.
    QVERIFY(EvaluatorCacheEntries(planned_.context) > 1000); // the interpreter did keep what it decided
}

void Reference::randomScriptsAgreeBothWays() {
    Grammar grammar(7741);
    ScriptHarness planned;
    // Scripts may loop for ever: both runs stop at the same step.
    constexpr int kStepLimit = 2200;
    // Both sides must get the same limit, or an endless script would be cut off at different
    // places and its output would differ.
    planned.thread->context().stepLimit = kStepLimit;
    int statements = 0;
    for (int i = 0; i < 300; ++i) {
        const QString script = grammar.script();
        statements += script.count('\n');
        const ScriptResult a = planned.run(script);
        reference_.reset();
        reference_.emitter.printed.clear();
        // The reference does not divide the script itself but takes the statement texts from
        // PrepareInstructions(), so it gives an independent answer for running statements, not for
        // how they are cut.
        reference::RunStatements(reference_.context, StatementTexts(PrepareInstructions(script)), kStepLimit);
        const QString context = "script:\n" + script;
        const QStringList& printed = reference_.emitter.printed;
        QVERIFY2(a.printed == printed,
                 qPrintable(context + "\nprinted: " + a.printed.join(" / ") + "\nreference: " + printed.join(" / ")));
        QVERIFY2(PlainErrors(a) == reference_.errors(), qPrintable(context + "\nerrors: " + PlainErrors(a).join(" / ") +
                                                                   "\nreference: " + reference_.errors().join(" / ")));
    }
    // Guards against scripts shrinking unnoticed. Each has at least 17 lines, 10 declarations, 6
    // from the body and the last print, so 300 give no fewer than 5100. Fewer scripts or a shorter
    // body can fail here.
    QVERIFY(statements > 5000);
}

void Reference::chosenCasesAgreeBothWays_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The kind travels as an int, the type of the test column, and is cast back in
    // chosenCasesAgreeBothWays().
    const auto row = [](const char* name, Kind kind, const char* text) {
        QTest::newRow(name) << static_cast<int>(kind) << QString::fromUtf8(text);
    };
    // Values written back that change what the text says next.
    row("negative group before a product", Kind::Integer, "(a-b)*2");
    // With a = 2 and b = -1 the product is -2, and putting it in place of "a*b" gives "1--2",
    // where two signs meet.
    row("negative product after a minus", Kind::Integer, "1-a*b");
    row("product of a negative group", Kind::Integer, "2*(b-a)+c");
    // a*0 is 0 for every a, so the group is always -2147483648, whose digits without the sign do
    // not fit an int.
    row("smallest integer written back", Kind::Integer, "(a*0-2147483647-1)*1+c");
    row("group that appears twice", Kind::Integer, "(a+1)*(a+1)-(a+1)");
    // Each evaluation of "a++" changes a, so the final variables show how often the group was
    // evaluated, not just the value it gave.
    row("twice the same group with a step", Kind::Integer, "(a++)+(a++)*(a++)");
    // a-a is 0 whatever a holds, so every set of variables reaches the division by zero.
    row("division by zero in a product", Kind::Integer, "(a-a)/(a-a)*3");
    row("written-back digits that complete a group", Kind::Integer, "(a)(a(a))(-2147483648)()/((a(a)))");
    row("product after an equals sign", Kind::Integer, "x=a*b");
    row("product before a semicolon", Kind::Integer, "a*b;c*2");
    row("exponent written back", Kind::Floating, "(d*1000000)*2+1");
    // With d = 0.5 the group is 5e-07, which brings a minus sign into the text that belongs to the
    // exponent.
    row("small value written back", Kind::Floating, "(d/1000000)*2");
    row("negative exponent written back twice", Kind::Floating, "(a)(a)");
    // The result is a zero either way; only the comparison of bits notices a lost sign.
    row("minus zero written back", Kind::Floating, "(0*-1.5)*2");
    row("infinity written back", Kind::Floating, "(1/0)*2-1");
    row("not a number written back", Kind::Floating, "((0/0))*2");
    // A third with six digits is 0.333333, and three times that is 0.999999 instead of 1, so the
    // digits kept decide the result.
    row("six digits written back", Kind::Floating, "(1/3)*3");
    row("groups reduced to one and zero", Kind::Condition, "(a>0)||(b>0)&&(a>0)");
    row("the same group twice", Kind::Condition, "(a==1)&&(a==1)||x");
    row("a call's argument as a group", Kind::Condition, "strlen(s)>1&&a>0");
    row("nested groups", Kind::Condition, "((a>0)||(b<0))&&((c==2))");
    row("operator in front", Kind::Condition, "==a||a");
    // "()" is reduced inside the later group too; the reduction goes on where no "&&" is left.
    row("a reduced group's text inside a later group", Kind::Condition, "()(n(&&))8(/()n))))");
    row("string with signs inside quotes", Kind::Text, "s+\"a+b-c\"+t-\"b\"");
    row("shifted signs", Kind::Text, "-s+t--x");
    row("increment as a statement", Kind::Statement, "x++");
    row("assignment to a name in two stores", Kind::Statement, "x = x + 1");
}

void Reference::chosenCasesAgreeBothWays() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Each case from many sets of variables, so that both signs of every value reach the kept decisions.
    for (quint32 values = 1; values <= 60; ++values) {
        QString difference;
        // The seeds run from 7919 to 475140 and are the same in each run, so a failing row can be
        // repeated.
        QVERIFY2(agree(static_cast<Kind>(kind), text, values * 7919u, &difference), qPrintable(difference));
    }
}

void Reference::refreshedListIsPlannedAnew() {
    // refresh replaces the list while it runs; the statements of the new list are planned anew even where
    // the same index held another statement.
    ScriptHarness harness;
    harness.refreshSource = [] { return QStringLiteral("printf(\"other\")\nprintf(\"new\")\nprintf(\"end\")\n"); };
    // refresh(2) goes on with the second statement of the new list, so "other" is not printed.
    // "new" stands at the index refresh itself had, and "end" at that of "not run": a plan kept by
    // index would run the old statement instead.
    const ScriptResult result = harness.run("printf(\"old\")\nrefresh(2)\nprintf(\"not run\")\n");
    QCOMPARE(result.printed, QStringList({"old", "new", "end"}));
}

void Reference::cacheStaysWithinItsBound() {
    // Values of a million and more are written back with an exponent, a text of its own each time: the
    // cache grows with them until the next statement finds it past its bound and empties it.
    planned_.reset();
    // x must be a floating point variable, so that the assignment below takes the floating point
    // way and writes its group back with an exponent.
    planned_.context.doubleVars.insert("x", 0);
    size_t most = 0;
    for (int i = 0; i < 60000; ++i) {
        planned_.context.intVars.insert("i", i * 7 + 1000000);
        // The statement's own text never changes; only the value of the group does, from 1e12 to
        // about 1.42e12, and that is what adds entries.
        DispatchStatement(planned_.context, QStringLiteral("x = (i*1000000.0)*1+1"));
        // The peak is kept because the cache is emptied on the way: its size after the loop would
        // say nothing about the largest one.
        most = std::max(most, EvaluatorCacheBytes(planned_.context));
    }
    QVERIFY(planned_.errors().isEmpty());
    // Without this the next check could pass simply because the loop stored too little.
    QVERIFY2(most > kEvaluatorCacheBound / 2, "the loop did not fill the cache");
    // The bound is looked at when a statement starts, so one statement may carry the cache past
    // it; the extra 1048576 bytes allow for that.
    QVERIFY2(most < kEvaluatorCacheBound + (size_t(1) << 20), qPrintable(QString::number(most)));
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(Reference)
#include "tst_reference.moc"
