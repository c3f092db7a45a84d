// Opening a script file with the program (the real binary on the test display): the file runs without a
// window; an error is shown once in a box, and the program ends when the run or the box ends.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

QStringList windowsNamed(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    search.waitForFinished();
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class FileRunTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    void start(QProcess& program, const QString& script) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDAVOXIL_HOME"), home_.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RENDAVOXIL_BINARY), {script});
        QVERIFY(program.waitForStarted());
    }

private slots:
    void runsAndEndsQuietly() {
        QProcess program;
        start(program, write(home_, QStringLiteral("ok.rvx"), "printf(\"done\")"));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(windowsNamed(QStringLiteral("注意：")).isEmpty());
    }

    void errorShowsOneBoxThenEnds() {
        QProcess program;
        start(program, write(home_, QStringLiteral("bad.rvx"), "printf(\"a\")\r\nno such statement\r\nalso wrong"));
        QStringList boxes;
        QTRY_VERIFY_WITH_TIMEOUT(!(boxes = windowsNamed(QStringLiteral("注意："))).isEmpty(), 20000);
        QTest::qWait(500);
        QCOMPARE(windowsNamed(QStringLiteral("注意：")).size(), 1);
        QVERIFY(program.state() == QProcess::Running); // waiting for the box
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.first(),
                           QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(FileRunTest)
#include "tst_filerun.moc"
