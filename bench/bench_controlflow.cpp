// The interpreter beside CPython on four loops shipped in bench/loops/ (integer arithmetic with a condition in
// a while loop, text building, list append and index, string function calls), each written once in the
// language and once in Python: instructions per pass under valgrind's callgrind for both and their ratio, the
// wall-clock ratio, and whether both print the same. Then the costs that grow with the work: a text appended to
// a million times, a list of ten million short items beside CPython's, a 400x300 picture found again and again
// (bench_picturesearch --template), keystrokes in a 400 KB script (bench_editor 400000), the cost per statement
// of a long script whose jumps pass over most of it, and the jump tables against the plain brace scan.
//
// bench_controlflow --run FILE runs one script on the recording desktop and prints what it prints (the loops
// run so under callgrind, where the start-up of the program drops out of the difference of two lengths).
#include "exec/blockmap.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// --- one script on the recording desktop ------------------------------------------------------------

int runScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    const QString script = QString::fromUtf8(file.readAll());
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    thread.setOutputWhenFull(OutputBatch::WhenFull::Wait);
    bool failed = false;
    const auto flush = [&thread] {
        for (const QString& line : thread.takeOutput().lines)
            std::printf("%s\n", line.toUtf8().constData());
    };
    QObject::connect(&thread, &QInstructionThread::Signal_Printf, flush);
    QObject::connect(&thread, &QInstructionThread::Signal_LineError, [&failed](const LineError& error) {
        std::fprintf(stderr, "%s\n", error.text().toUtf8().constData());
        failed = true;
    });
    thread.prepareRun(PrepareInstructions(script));
    thread.runHere();
    flush();
    return failed ? 1 : 0;
}

// --- child processes --------------------------------------------------------------------------------

struct Outcome {
    bool ok = false;
    QByteArray out, err;
    double seconds = 0;
    long peakKilobytes = 0; // the child's largest resident set
};

// Runs the program with its arguments, its output in files of the folder; the child's own time and memory.
// offscreen: a Qt window of the child is drawn without a display when there is none.
Outcome runChild(const QStringList& command, const QString& folder, bool offscreen = false) {
    Outcome outcome;
    const QByteArray outPath = QDir(folder).filePath(QStringLiteral("child.out")).toLocal8Bit();
    const QByteArray errPath = QDir(folder).filePath(QStringLiteral("child.err")).toLocal8Bit();
    std::vector<QByteArray> words;
    for (const QString& word : command)
        words.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout); // what is buffered here is not the child's to write
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.constData(), "w", stdout) || !freopen(errPath.constData(), "w", stderr)) _exit(126);
        if (offscreen && !getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return outcome;
    outcome.seconds = timer.nsecsElapsed() / 1e9;
    outcome.peakKilobytes = usage.ru_maxrss;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile out(QString::fromLocal8Bit(outPath)), err(QString::fromLocal8Bit(errPath));
    if (out.open(QIODevice::ReadOnly)) outcome.out = out.readAll();
    if (err.open(QIODevice::ReadOnly)) outcome.err = err.readAll();
    return outcome;
}

// The Python the loops compare with: the system's (as a Debian machine has it), else python3 on the path as
// the program that it starts (valgrind follows no launcher script); empty when there is none.
QString pythonProgram(const QString& folder) {
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()) return QStringLiteral("/usr/bin/python3");
    const Outcome found = runChild(
        {QStringLiteral("python3"), QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")}, folder);
    return found.ok ? QString::fromLocal8Bit(found.out.trimmed()) : QString();
}

bool haveProgram(const char* name) {
    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    for (const QString& folder : path.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo(QDir(folder).filePath(QString::fromLatin1(name))).isExecutable()) return true;
    return false;
}

// --- the loops --------------------------------------------------------------------------------------

struct Loop {
    const char* file; // bench/loops/<file>.rvx and .py
    const char* title;
    long wallPasses; // the longer run of the wall clock's two; the shorter has a tenth
};

// CPython copies the text that the text building appends to at every pass (its in-place append is for
// function locals only): that loop is timed on fewer passes.
const Loop kLoops[] = {
    {"arithmetic", "integer arithmetic with a condition, while loop", 500000},
    {"textbuild", "text building", 60000},
    {"listappend", "list append and index", 500000},
    {"stringcalls", "string function calls", 500000},
};

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The script with its number of passes (the first line: "#define PASSES n" or "PASSES = n") set to passes,
// written to the folder.
QString withPasses(const QString& source, const QString& suffix, long passes, const QString& folder) {
    QString text = source;
    text.replace(QRegularExpression(QStringLiteral("^(#define PASSES |PASSES = )\\d+")),
                 QStringLiteral("\\1") + QString::number(passes));
    const QString path = QDir(folder).filePath(QStringLiteral("script%1.%2").arg(passes).arg(suffix));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
    return path;
}

struct Side {
    QStringList command; // without the script
    QString source;      // the script's text
    QString suffix;
};

// Instructions callgrind counts for one run; -1 when it failed.
double instructions(const Side& side, long passes, const QString& folder) {
    const QStringList command = QStringList{QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"),
                                            QStringLiteral("--callgrind-out-file=/dev/null")} +
                                side.command + QStringList{withPasses(side.source, side.suffix, passes, folder)};
    const Outcome outcome = runChild(command, folder);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Collected : (\\d+)")).match(QString::fromLatin1(outcome.err));
    return outcome.ok && m.hasMatch() ? m.captured(1).toDouble() : -1;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds per pass from the difference of two lengths (so that the start-up drops out), median of 5 rounds.
double secondsPerPass(const Side& side, long shortPasses, long longPasses, const QString& folder) {
    const QString shortScript = withPasses(side.source, side.suffix, shortPasses, folder);
    const QString longScript = withPasses(side.source, side.suffix, longPasses, folder);
    std::vector<double> perPass;
    for (int round = 0; round < 5; ++round) {
        const Outcome a = runChild(side.command + QStringList{shortScript}, folder);
        const Outcome b = runChild(side.command + QStringList{longScript}, folder);
        if (!a.ok || !b.ok) return -1;
        perPass.push_back((b.seconds - a.seconds) / (longPasses - shortPasses));
    }
    return medianOf(perPass);
}

void compareLoops(const QString& self, const QString& python, const QString& loops, const QString& folder) {
    const bool valgrind = haveProgram("valgrind");
    std::printf("Four loops, the language beside CPython (%s); target: every ratio at most 1.0\n",
                python.isEmpty() ? "python3 missing" : qPrintable(python));
    if (!valgrind) std::printf("  valgrind missing (bench/setup.sh installs it): no instruction counts\n");
    std::printf("  %-46s %12s %12s %7s %9s  %s\n", "loop", "Ir/pass rvx", "Ir/pass py", "ratio", "wall", "output");
    constexpr long kShort = 2000, kLong = 20000; // callgrind
    for (const Loop& loop : kLoops) {
        const QString base = QDir(loops).filePath(QString::fromLatin1(loop.file));
        const Side ours{
            {self, QStringLiteral("--run")}, readText(base + QStringLiteral(".rvx")), QStringLiteral("rvx")};
        const Side theirs{{python}, readText(base + QStringLiteral(".py")), QStringLiteral("py")};
        if (ours.source.isEmpty() || theirs.source.isEmpty()) {
            std::printf("  %-46s scripts missing in %s\n", loop.title, qPrintable(loops));
            continue;
        }
        const Outcome ourOutput =
            runChild(ours.command + QStringList{withPasses(ours.source, ours.suffix, kLong, folder)}, folder);
        const Outcome pythonOutput =
            runChild(theirs.command + QStringList{withPasses(theirs.source, theirs.suffix, kLong, folder)}, folder);
        const bool same = ourOutput.ok && pythonOutput.ok && ourOutput.out == pythonOutput.out;
        double ourIr = -1, pythonIr = -1;
        if (valgrind) {
            const double a = instructions(ours, kShort, folder), b = instructions(ours, kLong, folder);
            const double c = instructions(theirs, kShort, folder), d = instructions(theirs, kLong, folder);
            if (a >= 0 && b >= 0) ourIr = (b - a) / (kLong - kShort);
            if (c >= 0 && d >= 0) pythonIr = (d - c) / (kLong - kShort);
        }
        const double ourWall = secondsPerPass(ours, loop.wallPasses / 10, loop.wallPasses, folder);
        const double pythonWall = secondsPerPass(theirs, loop.wallPasses / 10, loop.wallPasses, folder);
        const QString irRatio = ourIr > 0 && pythonIr > 0 ? QString::number(ourIr / pythonIr, 'f', 2) : "-";
        const QString wallRatio = ourWall > 0 && pythonWall > 0 ? QString::number(ourWall / pythonWall, 'f', 2) : "-";
        std::printf("  %-46s %12.0f %12.0f %7s %9s  %s\n", loop.title, ourIr, pythonIr, qPrintable(irRatio),
                    qPrintable(wallRatio), same ? "identical" : "DIFFERENT");
        if (!same)
            std::printf("    rvx: %s%s    py:  %s%s", ourOutput.out.constData(), ourOutput.err.constData(),
                        pythonOutput.out.constData(), pythonOutput.err.constData());
    }
    std::printf("  (Ir/pass: instructions per pass, (Ir(%ld) - Ir(%ld)) / %ld; wall: the ratio of seconds per pass, "
                "from 500 000 against 50 000 passes (text building 60 000 against 6 000), median of 5)\n",
                kLong, kShort, kLong - kShort);
}

// --- growth -----------------------------------------------------------------------------------------

QString writeScript(const QString& folder, const QString& name, const QString& text) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
    return path;
}

void appendGrowth(const QString& self, const QString& folder) {
    const auto appendScript = [&](long passes) {
        return writeScript(folder, QStringLiteral("append%1.rvx").arg(passes),
                           QStringLiteral("string s=\"\"\nint i=0\nwhile(i<%1)\n{\ns=s+\"x\"\ni=i+1\n}\n"
                                          "int k=strlen(s)\nprintf(k)\n")
                               .arg(passes));
    };
    // The program's start, measured alone, is taken off.
    const Outcome none = runChild({self, QStringLiteral("--run"), appendScript(0)}, folder);
    const Outcome small = runChild({self, QStringLiteral("--run"), appendScript(100000)}, folder);
    const Outcome large = runChild({self, QStringLiteral("--run"), appendScript(1000000)}, folder);
    const double smallSeconds = small.seconds - none.seconds, largeSeconds = large.seconds - none.seconds;
    std::printf("s=s+\"x\": 10^5 passes %.3f s, 10^6 passes %.3f s (x%.1f for ten times the passes; linear is "
                "about 10)%s\n",
                smallSeconds, largeSeconds, largeSeconds / smallSeconds,
                small.ok && large.ok && large.out.trimmed() == "1000000" ? "" : "  FAILED");
}

void listGrowth(const QString& self, const QString& python, const QString& folder) {
    constexpr long kItems = 10000000;
    const QString script =
        writeScript(folder, QStringLiteral("list.rvx"),
                    QStringLiteral("strlist l=NULL\nint i=0\nwhile(i<%1)\n{\nstrlistappend(l,\"v\"+i)\ni=i+1\n}\n"
                                   "int k=strlistlen(l)\nprintf(k)\nprintf(strlistat(l,%2))\n")
                        .arg(kItems)
                        .arg(kItems - 1));
    const QString pythonScript =
        writeScript(folder, QStringLiteral("list.py"),
                    QStringLiteral("l = []\ni = 0\nwhile i < %1:\n    l.append(\"v\" + str(i))\n"
                                   "    i = i + 1\nprint(len(l))\nprint(l[%2])\n")
                        .arg(kItems)
                        .arg(kItems - 1));
    const Outcome ours = runChild({self, QStringLiteral("--run"), script}, folder);
    const Outcome theirs = runChild({python, pythonScript}, folder);
    std::printf("list of 10^7 short items: %s, peak %.0f MB in %.1f s; CPython %.0f MB in %.1f s (memory ratio "
                "%.2f)\n",
                ours.ok && ours.out == theirs.out ? "built" : ("FAILED: " + ours.err.trimmed()).constData(),
                ours.peakKilobytes / 1024.0, ours.seconds, theirs.peakKilobytes / 1024.0, theirs.seconds,
                double(ours.peakKilobytes) / qMax(1L, theirs.peakKilobytes));
}

// The line of a sibling benchmark (built beside this one) that starts with start.
void siblingFigure(const QString& self, const QString& name, const QStringList& arguments, const char* start,
                   const QString& folder) {
    const QString program = QFileInfo(self).dir().filePath(name);
    const Outcome outcome = runChild(QStringList{program} + arguments, folder, true);
    for (const QByteArray& line : outcome.out.split('\n'))
        if (line.startsWith(start)) {
            std::printf("%s\n", line.constData());
            return;
        }
    std::printf("%s: no figure (%s)\n", qPrintable(name), outcome.err.trimmed().right(200).constData());
}

// About 1 000 statements run per pass, 1 000 passes (so that what a run does once, for a list of its length,
// weighs little); padding goes into the block of an if that is never entered, so the if, the goto and the
// closing brace all jump across it.
constexpr int kPasses = 1000;
QString passScript(int padding) {
    QString script = QStringLiteral("int a=0\nint b=0\nfor(int i=0;i<%1;i++)\n{\nif(i<0)\n{\n").arg(kPasses);
    for (int k = 0; k < padding; ++k)
        script += QStringLiteral("b=1\n");
    script += QStringLiteral("}\n");
    for (int k = 0; k < 994; ++k)
        script += QStringLiteral("a=i+1\n");
    script += QStringLiteral("goto next\nnext: a=a\n}\n");
    return script;
}

// The statements a pass script runs: the two declarations, the passes of the header, the if, 994 assignments,
// the goto, the labelled statement and the closing brace, and the header's last test.
constexpr int kPassStatements = 2 + kPasses * 999 + 1;

double statementsPerSecond(const QString& script) {
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    thread.prepareRun(PrepareInstructions(script));
    QElapsedTimer timer;
    timer.start();
    thread.runHere();
    return kPassStatements / (timer.nsecsElapsed() / 1e9);
}

// The block end of a header found by the language's own scan: from headerIndex + 2 with depth 1.
int scannedBlockEnd(const QStringList& statements, int headerIndex) {
    int depth = 1;
    for (int k = headerIndex + 2; k < statements.size(); ++k) {
        if (statements[k] == QLatin1String("{")) ++depth;
        if (statements[k] == QLatin1String("}") && --depth == 0) return k;
    }
    return -2;
}

void jumpTablesAgainstScan() {
    const QStringList statements = StatementTexts(PrepareInstructions(passScript(10000)));
    const BlockMap map(statements);
    std::vector<int> headers;
    for (int k = 0; k + 1 < statements.size(); ++k)
        if (statements[k + 1] == QLatin1String("{")) headers.push_back(k);
    constexpr int kRounds = 200;
    long long check = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (int header : headers)
            check += map.blockEnd(header);
    const double mapped = timer.nsecsElapsed() / 1e9;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (int header : headers)
            check -= scannedBlockEnd(statements, header);
    const double scanned = timer.nsecsElapsed() / 1e9;
    const double lookups = double(kRounds) * headers.size();
    std::printf("block ends in an 11000-statement list: jump tables %.0f ns, plain scan %.0f ns per lookup: "
                "%.0fx (check %lld)\n",
                mapped / lookups * 1e9, scanned / lookups * 1e9, scanned / mapped, check);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--run") return runScriptFile(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    const QString self = QCoreApplication::applicationFilePath();
    const QString python = pythonProgram(folder.path());
    compareLoops(self, python, QStringLiteral(RVX_BENCH_LOOPS), folder.path());
    appendGrowth(self, folder.path());
    listGrowth(self, python, folder.path());
    siblingFigure(self, QStringLiteral("bench_picturesearch"), {QStringLiteral("--template")}, "400x300",
                  folder.path());
    std::printf("400 KB script in the editor: ");
    siblingFigure(self, QStringLiteral("bench_editor"), {QStringLiteral("400000")}, "keystroke", folder.path());

    statementsPerSecond(passScript(0));
    const double plain = statementsPerSecond(passScript(0));
    const double padded = statementsPerSecond(passScript(10000));
    std::printf("1000-statement script: %.0f statements/s; padded with 10000: %.0f statements/s; "
                "cost ratio padded/plain %.2f\n",
                plain, padded, plain / padded);
    jumpTablesAgainstScan();
    return 0;
}
