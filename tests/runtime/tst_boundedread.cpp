// Reading up to a limit: the bytes come whole up to it, and a small file costs a small buffer whatever the
// limit, also where the device cannot tell its size.
#include "runtime/boundedread.h"
#include "support/trickledevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The alphabet over and over, so byte 26 is 'a' again; lost or shifted bytes show up in a
// comparison unless the shift is a multiple of 26.
QByteArray pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// 134217728 bytes, or 128 MiB: far above the test data, so a buffer allocated to the limit would
// stand out.
constexpr qint64 kHugeLimit = qint64(1) << 27;

} // namespace

class BoundedRead : public QObject {
    Q_OBJECT
private slots:
    void readsAFileUpToTheLimit_data();
    void readsAFileUpToTheLimit();
    void textModeGivesLineFeeds();
    void readsWhatTheSystemReportsAsEmpty();
    void readsASequentialDeviceUpToTheLimit();
};

void BoundedRead::readsAFileUpToTheLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("from");
    QTest::newRow("empty file") << 0 << kHugeLimit << qint64(0);
    QTest::newRow("small file, huge limit") << 10 << kHugeLimit << qint64(0);
    QTest::newRow("exactly the limit") << 5000 << qint64(5000) << qint64(0);
    // The file has 903 bytes more than the limit; exactly the first 4097 must come back.
    QTest::newRow("larger than the limit") << 5000 << qint64(4097) << qint64(0);
    // Reading starts at the device's position: 5000 - 1234 leaves 3766 bytes, well below the
    // limit.
    QTest::newRow("from the middle") << 5000 << kHugeLimit << qint64(1234);
    QTest::newRow("no bytes wanted") << 100 << qint64(0) << qint64(0);
}

void BoundedRead::readsAFileUpToTheLimit() {
    QFETCH(int, size);
    QFETCH(qint64, limit);
    QFETCH(qint64, from);
    QTemporaryDir dir;
    QFile file(dir.filePath("data.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray content = pattern(size);
    file.write(content);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(from));
    const QByteArray bytes = ReadAtMost(file, limit);
    // What is expected is the smaller of the limit and the bytes left after the start position.
    QCOMPARE(bytes, content.mid(int(from), int(std::min<qint64>(limit, size - from))));
    // The buffer is as large as the file, not as the limit.
    QVERIFY2(bytes.capacity() <= size + 64, qPrintable(QString::number(bytes.capacity())));
}

void BoundedRead::textModeGivesLineFeeds() {
    QTemporaryDir dir;
    QFile file(dir.filePath("lines.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("one\r\ntwo\r\nthree");
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file has 15 bytes but text mode delivers 13, as each of the two carriage returns is
    // dropped. The size is therefore no measure of how much will come.
    QCOMPARE(ReadAtMost(file, kHugeLimit), QByteArray("one\ntwo\nthree"));
}

void BoundedRead::readsWhatTheSystemReportsAsEmpty() {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) QSKIP("no /proc here");
    // The kernel makes up this file while it is read and reports size 0, so a reader that trusted
    // the size would return nothing.
    QCOMPARE(file.size(), qint64(0));
    const QByteArray bytes = ReadAtMost(file, kHugeLimit);
    QVERIFY(bytes.startsWith("Name:"));
    QVERIFY(bytes.endsWith('\n'));
}

void BoundedRead::readsASequentialDeviceUpToTheLimit() {
    const QByteArray content = pattern(100000);
    TrickleDevice whole(content);
    QCOMPARE(ReadAtMost(whole, kHugeLimit), content);
    // A sequential device cannot be rewound, so each read needs a new one.
    TrickleDevice cut(content);
    QCOMPARE(ReadAtMost(cut, 50001), content.left(50001));
    TrickleDevice small(content.left(10));
    // Ten bytes must not cost 64 KiB, even though the device gives no size to allocate by.
    QVERIFY(ReadAtMost(small, kHugeLimit).capacity() < 64 * 1024);
}

QTEST_GUILESS_MAIN(BoundedRead)
#include "tst_boundedread.moc"
