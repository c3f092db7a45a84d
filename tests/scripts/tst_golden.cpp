// Golden scripts: every tests/scripts/*.rvx runs through "rendavoxil --console" in a program folder of its
// own (so that scripts that write files never write beside the scripts). Its comments say what it must print
// ("// expect: text", one per standard-output line, in order), the line error it must end with
// ("// expect error: text", after the "FILE:LINE: " that names the script and the source line, which
// "// expect error line: N" checks where it says more than the statement number), the lines its standard input
// holds ("// stdin: text", one per line, for dialogs), and why it does not run here ("// skip: reason"). A script
// with an expected error must exit with 1, others with 0; each has a short time limit. Every ```rvx example of the
// user guide runs the same way, so that the guide cannot promise what does not work; the guide writes "// 输出："
// for expect and "// 出错：" for expect error. A system's name in brackets after the word ("// expect (windows):
// a\b.txt", "// 输出（Linux）：a/b.txt") keeps the line for that system only.
//
// With RENDAVOXIL_TEST_WINE (wine's loader) and RENDAVOXIL_TEST_WINDOWS_PROGRAM (Rendavoxil.exe) set, the
// scripts run against the Windows program under wine, and the lines for Windows apply; its line ends (CR LF)
// count as LF. It runs as on a Chinese Windows system (see WindowsProgram): each script runs from a copy saved
// in GBK.
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

namespace {

constexpr int kTimeLimitMs = 30000;

const QString kGuide = QStringLiteral(RENDAVOXIL_SOURCE_DIR "/resources/learn/user-guide.md");

QString systemName() {
    return WindowsProgram().used() ? QStringLiteral("windows") : QStringLiteral("linux");
}

struct Directives {
    QStringList out;
    QStringList err;
    QByteArray input;
    QString skipReason;
    int errorLine = 0; // the source line the error names; 0: not checked
};

Directives directivesOf(const QString& script) {
    Directives d;
    static const QRegularExpression line(QStringLiteral(
        R"(//\s*(expect|expect error line|expect error|stdin|skip|输出|出错)\s*(?:[(（]\s*(\w+)\s*[)）])?\s*[:：](.*)$)"));
    const QString system = systemName();
    for (const QString& text : script.split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;
        if (!m.captured(2).isEmpty() && m.captured(2).compare(system, Qt::CaseInsensitive) != 0) continue;
        QString value = m.captured(3);
        if (value.startsWith(' ')) value.remove(0, 1);
        if (value.endsWith('\r')) value.chop(1);
        const QString kind = m.captured(1);
        if (kind == QLatin1String("expect") || kind == QStringLiteral("输出"))
            d.out.append(value);
        else if (kind == QLatin1String("expect error line"))
            d.errorLine = value.toInt();
        else if (kind == QLatin1String("expect error") || kind == QStringLiteral("出错"))
            d.err.append(value);
        else if (kind == QLatin1String("stdin"))
            d.input += value.toUtf8() + '\n';
        else
            d.skipReason = value;
    }
    return d;
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeScript(const QString& path, const QString& text) {
    QFile file(path);
    const QByteArray bytes = ScriptFileBytes(text);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The guide's examples: the text of every ```rvx block, named by the line it starts on.
std::vector<std::pair<QString, QString>> guideExamples() {
    std::vector<std::pair<QString, QString>> examples;
    const QStringList lines = readText(kGuide).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() != QLatin1String("```rvx")) continue;
        const int first = i + 1;
        QStringList block;
        for (++i; i < lines.size() && lines[i].trimmed() != QLatin1String("```"); ++i)
            block.append(lines[i]);
        examples.emplace_back(QStringLiteral("user-guide.md line %1").arg(first), block.join('\n') + '\n');
    }
    return examples;
}

QStringList linesOf(QString text) {
    if (WindowsProgram().used()) text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

} // namespace

class GoldenScripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void script_data();
    void script();

private:
    QString dir_ = QStringLiteral(RENDAVOXIL_SOURCE_DIR "/tests/scripts");
    QTemporaryDir homes_;
    std::map<QString, Directives> directives_;
    std::map<QString, QString> paths_;
    std::map<QString, ConsoleResult> outcomes_;
};

void GoldenScripts::initTestCase() {
    QVERIFY(homes_.isValid());
    struct Script {
        QString name;
        QString path; // of the file to run
        QString text;
    };
    std::vector<Script> scripts;
    const QString copies = homes_.filePath(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(copies));
    for (const QString& name : QDir(dir_).entryList({QStringLiteral("*.rvx")}, QDir::Files, QDir::Name)) {
        QString path = dir_ + '/' + name;
        const QString text = readText(path);
        if (WindowsProgram().used()) {
            path = copies + '/' + name;
            QVERIFY(writeScript(path, text));
        }
        scripts.push_back({name, path, text});
    }
    QVERIFY2(!scripts.empty(), "no golden scripts found");
    const auto examples = guideExamples();
    QVERIFY2(!examples.empty(), "the user guide has no examples");
    for (size_t i = 0; i < examples.size(); ++i) {
        const QString path = copies + QStringLiteral("/guide-example-%1.rvx").arg(i + 1);
        QVERIFY(writeScript(path, examples[i].second));
        scripts.push_back({examples[i].first, path, examples[i].second});
    }
    // The scripts run side by side, a few at a time: each spends half a second in the start delay.
    constexpr int kParallel = 6;
    size_t next = 0;
    std::vector<std::pair<QString, std::unique_ptr<ProgramRun>>> active;
    while (next < scripts.size() || !active.empty()) {
        while (next < scripts.size() && static_cast<int>(active.size()) < kParallel) {
            const auto& [name, path, text] = scripts[next++];
            const Directives d = directivesOf(text);
            directives_[name] = d;
            paths_[name] = path;
            if (!d.skipReason.isEmpty()) continue;
            const QString home = homes_.filePath(QStringLiteral("home-%1").arg(next));
            QDir().mkpath(home);
            ProgramOptions options;
            options.arguments = QStringList{QStringLiteral("--console"), path};
            options.environment.insert(QStringLiteral("RENDAVOXIL_HOME"), home);
            options.workingDirectory = home;
            options.standardInput = d.input;
            active.emplace_back(name, std::make_unique<ProgramRun>(options));
        }
        if (active.empty()) continue;
        outcomes_[active.front().first] = active.front().second->finish(kTimeLimitMs);
        active.erase(active.begin());
    }
}

void GoldenScripts::script_data() {
    QTest::addColumn<QString>("name");
    for (const auto& entry : directives_)
        QTest::newRow(entry.first.toUtf8().constData()) << entry.first;
}

void GoldenScripts::script() {
    QFETCH(QString, name);
    const Directives& expected = directives_.at(name);
    if (!expected.skipReason.isEmpty()) QSKIP(qPrintable(expected.skipReason));
    const ConsoleResult& actual = outcomes_.at(name);
    QVERIFY2(!actual.timedOut, "the script ran past its time limit");
    if (linesOf(actual.out) != expected.out || linesOf(actual.err) != expected.err)
        qWarning().noquote() << "exit code" << actual.exitCode << "\nstandard output:\n"
                             << actual.out << "\nstandard error:\n"
                             << actual.err;
    QCOMPARE(linesOf(actual.out), expected.out);
    int line = 0;
    QCOMPARE(ConsoleErrorTexts(actual.err, paths_.at(name), &line), expected.err);
    if (!expected.err.isEmpty()) QVERIFY2(line > 0, "the error does not begin with the script's FILE:LINE:");
    if (expected.errorLine > 0) QCOMPARE(line, expected.errorLine);
    QCOMPARE(actual.exitCode, expected.err.isEmpty() ? 0 : 1);
}

QTEST_GUILESS_MAIN(GoldenScripts)
#include "tst_golden.moc"
