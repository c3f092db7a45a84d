// Golden scripts: every tests/scripts/*.rvx runs through "rendavoxil --console"; its comments say what
// it must print ("// expect: text", one per standard-output line, in order) and the line error it must
// end with ("// expect error: text"). A script with an expected error must exit with 1, others with 0.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

namespace {

struct Expectation {
    QStringList out;
    QStringList err;
};

Expectation expectationsOf(const QString& path) {
    Expectation e;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return e;
    static const QRegularExpression line(QStringLiteral(R"(//\s*expect( error)?:(.*)$)"));
    for (const QString& text : QString::fromUtf8(file.readAll()).split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        QString value = m.captured(2);
        if (value.startsWith(' '))
            value.remove(0, 1);
        if (value.endsWith('\r'))
            value.chop(1);
        (m.captured(1).isEmpty() ? e.out : e.err).append(value);
    }
    return e;
}

QStringList linesOf(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.endsWith('\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

struct Outcome {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

} // namespace

class GoldenScripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void script_data();
    void script();

private:
    QString dir_ = QStringLiteral(RENDAVOXIL_SOURCE_DIR "/tests/scripts");
    QTemporaryDir home_;
    std::map<QString, Outcome> outcomes_;
};

void GoldenScripts::initTestCase() {
    QVERIFY(home_.isValid());
    const QStringList names = QDir(dir_).entryList({QStringLiteral("*.rvx")}, QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no golden scripts found");
    // The scripts run side by side, a few at a time: each spends half a second in the start delay.
    constexpr int kParallel = 6;
    int next = 0;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> active;
    while (next < names.size() || !active.empty()) {
        while (next < names.size() && static_cast<int>(active.size()) < kParallel) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("RENDAVOXIL_HOME"), home_.path());
            process->setProcessEnvironment(env);
            process->setWorkingDirectory(dir_);
            process->start(QStringLiteral(RENDAVOXIL_BINARY), {QStringLiteral("--console"), names[next]});
            process->closeWriteChannel();
            active.emplace_back(names[next], std::move(process));
            ++next;
        }
        auto& [name, process] = active.front();
        Outcome outcome;
        if (!process->waitForFinished(120000)) {
            process->kill();
            process->waitForFinished();
            outcome.err << QStringLiteral("(timed out)");
        } else {
            outcome.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        }
        outcome.out = linesOf(process->readAllStandardOutput());
        outcome.err += linesOf(process->readAllStandardError());
        outcomes_[name] = outcome;
        active.erase(active.begin());
    }
}

void GoldenScripts::script_data() {
    QTest::addColumn<QString>("name");
    for (const auto& [name, outcome] : outcomes_)
        QTest::newRow(name.toUtf8().constData()) << name;
}

void GoldenScripts::script() {
    QFETCH(QString, name);
    const Expectation expected = expectationsOf(dir_ + '/' + name);
    const Outcome& actual = outcomes_.at(name);
    QCOMPARE(actual.out, expected.out);
    QCOMPARE(actual.err, expected.err);
    QCOMPARE(actual.exitCode, expected.err.isEmpty() ? 0 : 1);
}

QTEST_GUILESS_MAIN(GoldenScripts)
#include "tst_golden.moc"
