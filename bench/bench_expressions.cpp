// Evaluations per second of typical expressions, each through the evaluator a declaration of its kind
// would call, on a run context with a few variables.
#include "exec/language.h"
#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/runcontext.h"
#include "runtime/runemitter.h"
#include "support/silentemitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Selects the evaluator in main's switch; a kind added here without a case there would time a loop
// that evaluates nothing and print a check of 0.
enum class Kind { Int, Double, String };

struct Case {
    const char* name;
    Kind kind;
    const char* text;
};

// The texts may use only the variables main inserts into the context: a, b, c, d, h, s and t.
const Case kCases[] = {
    {"integer sum of variables", Kind::Int, "a+b-c+d"},
    {"integer products and sums", Kind::Int, "a*b+c*d-a/2"},
    {"integer groups", Kind::Int, "(a+b)*(d-c)+(a*2)"},
    {"floating-point expression", Kind::Double, "h*2.5+a/4"},
    {"string of five terms", Kind::String, "s+\" \"+t+\"-\"+a"},
    {"nested call", Kind::Int, "strlen(strmid(s,1,2))"},
    {"literal", Kind::Int, "12345"},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::fake::FakePlatform desktop;
    SilentEmitter emitter;
    RunContext context(desktop, emitter, TheLanguage());
    context.running = true;
    // With these values a+b-c+d is 12+7-3+40 = 56, which is the check figure to expect on the
    // first row.
    context.intVars.insert("a", 12);
    context.intVars.insert("b", 7);
    context.intVars.insert("c", 3);
    context.intVars.insert("d", 40);
    context.doubleVars.insert("h", 1.25);
    context.stringVars.insert("s", "hello");
    context.stringVars.insert("t", "world");

    constexpr int kRounds = 200000;
    for (const Case& c : kCases) {
        // Converted before the timer starts, so the rate leaves out the UTF-8 decoding but
        // includes whatever the evaluator does with the text on each call.
        const QString text = QString::fromUtf8(c.text);
        QElapsedTimer timer;
        timer.start();
        // Summing the results keeps every evaluation in use and feeds the check column.
        qint64 sink = 0;
        for (int i = 0; i < kRounds; ++i) {
            switch (c.kind) {
            case Kind::Int:
                sink += EvalIntExpression(context, text);
                break;
            case Kind::Double:
                // The cast drops the fraction in each round, so a result of 6.125 counts as 6.
                sink += static_cast<qint64>(EvalDoubleExpression(context, text));
                break;
            case Kind::String:
                // Strings count by length: "hello world-12" would add 14.
                sink += EvalStringExpression(context, text).size();
                break;
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Dividing the sum by the rounds gives back the single result when every round agrees.
        std::printf("%-28s %-28s %12.0f evaluations/s  (check %lld)\n", c.name, c.text, kRounds / seconds,
                    static_cast<long long>(sink / kRounds));
    }
    return 0;
}
