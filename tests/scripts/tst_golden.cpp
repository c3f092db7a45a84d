// Golden scripts: every tests/scripts/*.rvx runs through "rendavoxil --console" in a program folder of its
// own (so that scripts that write files never write beside the scripts). Its comments say what it must print
// ("// expect: text", one per standard-output line, in order), the line error it must end with
// ("// expect error: text"), the lines its standard input holds ("// stdin: text", one per line, for
// dialogs), and why it does not run here ("// skip: reason"). A script with an expected error must exit
// with 1, others with 0; each has a short time limit.
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

namespace {

constexpr int kTimeLimitMs = 30000;

struct Directives {
    QStringList out;
    QStringList err;
    QByteArray input;
    QString skipReason;
};

Directives directivesOf(const QString& path) {
    Directives d;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return d;
    static const QRegularExpression line(QStringLiteral(R"(//\s*(expect|expect error|stdin|skip):(.*)$)"));
    for (const QString& text : QString::fromUtf8(file.readAll()).split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;
        QString value = m.captured(2);
        if (value.startsWith(' ')) value.remove(0, 1);
        if (value.endsWith('\r')) value.chop(1);
        const QString kind = m.captured(1);
        if (kind == QLatin1String("expect"))
            d.out.append(value);
        else if (kind == QLatin1String("expect error"))
            d.err.append(value);
        else if (kind == QLatin1String("stdin"))
            d.input += value.toUtf8() + '\n';
        else
            d.skipReason = value;
    }
    return d;
}

QStringList linesOf(QString text) {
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
    std::map<QString, ConsoleResult> outcomes_;
};

void GoldenScripts::initTestCase() {
    QVERIFY(homes_.isValid());
    const QStringList names = QDir(dir_).entryList({QStringLiteral("*.rvx")}, QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no golden scripts found");
    // The scripts run side by side, a few at a time: each spends half a second in the start delay.
    constexpr int kParallel = 6;
    int next = 0;
    std::vector<std::pair<QString, std::unique_ptr<ProgramRun>>> active;
    while (next < names.size() || !active.empty()) {
        while (next < names.size() && static_cast<int>(active.size()) < kParallel) {
            const QString name = names[next++];
            const Directives d = directivesOf(dir_ + '/' + name);
            directives_[name] = d;
            if (!d.skipReason.isEmpty()) continue;
            const QString home = homes_.filePath(QFileInfo(name).completeBaseName());
            QDir().mkpath(home);
            ProgramOptions options;
            options.arguments = QStringList{QStringLiteral("--console"), dir_ + '/' + name};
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
    QCOMPARE(linesOf(actual.out), expected.out);
    QCOMPARE(linesOf(actual.err), expected.err);
    QCOMPARE(actual.exitCode, expected.err.isEmpty() ? 0 : 1);
}

QTEST_GUILESS_MAIN(GoldenScripts)
#include "tst_golden.moc"
