// Statements per second through preparation and the language's statement table, on the recording platform,
// beside the reference of matching every statement against the forms' patterns compiled anew each time.
#include "exec/language.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/wholetextpattern.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The first form whose pattern matches, each pattern compiled for this one statement.
int matchCompilingAnew(const Language& language, const QString& text) {
    int index = 0;
    for (const StatementForm* form : language.statements()) {
        if (form->exactText && text == QLatin1String(form->exactText)) return index;
        for (const char* source : form->patterns)
            if (source && CompileWholeTextPattern(source).match(text).hasMatch()) return index;
        ++index;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    QString script;
    for (int i = 0; i < 20000; ++i)
        script += QStringLiteral("{\n}\n");
    QElapsedTimer timer;
    timer.start();
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(script));
    const qint64 prepared = timer.nsecsElapsed();
    thread.runHere();
    const qint64 total = timer.nsecsElapsed();
    const double perSecond = 40000.0 / ((total - prepared) / 1e9);
    std::printf("prepare 40000 statements: %.2f ms\n", prepared / 1e6);
    std::printf("run: %.0f statements/s\n", perSecond);

    // The reference on a mix of statements that reach rows early, late and not at all.
    const QStringList mix = {"int a = 1", "a = a + 1", "printf(a)", "if(a>1)", "{", "}", "msleep(0)", "nonsense"};
    const Language& language = TheLanguage();
    constexpr int kRounds = 2000;
    StatementMatch match;
    long long check = 0;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (const QString& text : mix)
            check += language.matchStatement(text, match) != nullptr;
    const double compiledOnce = timer.nsecsElapsed() / 1e9;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (const QString& text : mix)
            check += matchCompilingAnew(language, text) >= 0;
    const double compiledAnew = timer.nsecsElapsed() / 1e9;
    const double n = double(kRounds) * mix.size();
    std::printf("statement lookup: %.2f us with patterns compiled once, %.2f us compiling them anew: %.0fx "
                "(check %lld)\n",
                compiledOnce / n * 1e6, compiledAnew / n * 1e6, compiledAnew / compiledOnce, check);
    return 0;
}
