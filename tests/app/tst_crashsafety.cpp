// Every rewrite of a file the user keeps (the settings file, a table after csvdelete, a saved script, a glyph
// picture) survives a kill at any moment: the test starts this same program as a rewriter, kills it
// (SIGKILL) a little after it has begun, many times, and finds the file always whole, old or new.
#include "builtins/screen/glyphlibrary.h"
#include "runtime/scriptfiles.h"
#include "shell/settingsfile.h"
#include "support/scriptharness.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <thread>

namespace {

constexpr int kKills = 150;
constexpr int kCsvRows = 2000;

// Rows of one length, so that where a row starts is plain from the bytes that follow it.
QByteArray csvRow(int n) {
    const QByteArray key = "r" + QByteArray::number(n) + ',';
    return key + QByteArray(128 - key.size(), 'x') + "\r\n";
}

QByteArray csvTable() {
    QByteArray table;
    for (int n = 1; n <= kCsvRows; ++n)
        table += csvRow(n);
    return table;
}

QString scriptText(char letter) {
    return QStringLiteral("printf(\"%1\")\n").arg(QString(64, QLatin1Char(letter))).repeated(2000).trimmed();
}

QImage glyphPicture(QRgb colour) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QString settingValue(char letter) {
    return QString(100000, QLatin1Char(letter));
}

// What the rewriter does, for ever: the same rewrite with two contents in turn, or deletions from a table. It
// says "ready" once its first rewrite is done, so that every kill falls among rewrites, however slow the start.
int rewriteForever(const QString& kind, const QString& path) {
    const auto ready = [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    };
    if (kind == QLatin1String("csv")) {
        ScriptHarness harness;
        harness.run(QStringLiteral("int d = csvdelete(\"%1\", 1, \"r1\")").arg(path));
        ready();
        harness.run(QStringLiteral("int i = 1\nloop(%1)\n{\ni++\nint d = csvdelete(\"%2\", 1, \"r\" + i)\n}")
                        .arg(kCsvRows - 1)
                        .arg(path));
        return 0;
    }
    for (int turn = 0, done = 0;; turn ^= 1, ++done) {
        if (kind == QLatin1String("settings"))
            writeSetting(path, QStringLiteral("Key"), settingValue(turn ? 'b' : 'a'));
        else if (kind == QLatin1String("script"))
            WriteScriptFile(path, scriptText(turn ? 'b' : 'a'));
        else if (kind == QLatin1String("glyph"))
            StoreGlyph(QFileInfo(path).path(), QStringLiteral("g"),
                       glyphPicture(turn ? qRgb(0, 0, 255) : qRgb(255, 0, 0)));
        else
            return 2;
        if (done == 0) ready();
    }
}

// The bytes a rewrite leaves, made once in a folder of their own.
QByteArray bytesAfter(const std::function<void(const QString& dir)>& write, const QString& file) {
    QTemporaryDir dir;
    write(dir.path());
    return ReadFile(dir.filePath(file));
}

} // namespace

class CrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedRewritesLeaveWholeFiles_data();
    void killedRewritesLeaveWholeFiles();
};

void CrashSafety::killedRewritesLeaveWholeFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("settings") << "settings"
                              << "Rendavoxil.rvs";
    QTest::newRow("csvdelete") << "csv"
                               << "t.csv";
    QTest::newRow("saved script") << "script"
                                  << "s.rvx";
    QTest::newRow("glyph") << "glyph"
                           << "g.bmp";
}

void CrashSafety::killedRewritesLeaveWholeFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    // The first content, and every content a finished rewrite may leave.
    QByteArray initial;
    QList<QByteArray> whole;
    if (kind == QLatin1String("settings")) {
        initial = "Before=1\r\nKey=" + settingValue('a').toLatin1() + "\r\nAfter=2\r\n";
        for (const char letter : {'a', 'b'})
            whole << bytesAfter(
                [&](const QString& d) {
                    WriteFile(d, file, initial);
                    writeSetting(d + '/' + file, QStringLiteral("Key"), settingValue(letter));
                },
                file);
    } else if (kind == QLatin1String("csv")) {
        initial = csvTable();
    } else if (kind == QLatin1String("script")) {
        for (const char letter : {'a', 'b'})
            whole << bytesAfter([&](const QString& d) { WriteScriptFile(d + '/' + file, scriptText(letter)); }, file);
        initial = whole[0];
    } else {
        for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255)})
            whole << bytesAfter([&](const QString& d) { StoreGlyph(d, QStringLiteral("g"), glyphPicture(colour)); },
                                file);
        initial = whole[0];
    }
    const QByteArray table = csvTable();
    const auto isWhole = [&](const QByteArray& bytes) {
        if (kind != QLatin1String("csv")) return bytes == initial || whole.contains(bytes);
        // The table without its first rows: every deletion leaves a tail of it that starts at a row.
        const int start = table.size() - bytes.size();
        return start >= 0 && start % csvRow(1).size() == 0 && table.mid(start) == bytes;
    };
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int rewritten = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        for (const QString& leftover : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(leftover)); // temporary files of killed rewrites among them
        WriteFile(dir.path(), file, initial);
        QProcess rewriter;
        rewriter.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rewrite"), kind, path});
        QVERIFY(rewriter.waitForReadyRead(30000));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(30000)));
        rewriter.kill();
        QVERIFY(rewriter.waitForFinished(10000));
        QCOMPARE(rewriter.exitStatus(), QProcess::CrashExit);
        const QByteArray bytes = ReadFile(path);
        QVERIFY2(isWhole(bytes),
                 qPrintable(QStringLiteral("kill %1 left %2 bytes that are neither the old nor a new content")
                                .arg(kill)
                                .arg(bytes.size())));
        if (bytes != initial) ++rewritten;
    }
    // The kills must also have come after finished rewrites, not all before the first.
    QVERIFY2(rewritten > 0, "no rewrite ever finished before a kill");
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--rewrite") == 0)
        return rewriteForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    CrashSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
