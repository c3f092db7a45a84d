// get and post against a real server on 127.0.0.1 started by the test: the exact request bytes, the head
// scan for "200", the body cut at zero bytes, failures that give an empty text, and stop requests that end
// a request waiting on a silent server.
#include "exec/threadruns.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// What a script's printf shows of one get: a marker around the body, so an empty body shows too.
ScriptResult runGet(const QString& host, const QString& path = QStringLiteral("/")) {
    ScriptHarness harness;
    return harness.run(QStringLiteral("printf(\"[\" + get(%1,%2) + \"]\")").arg(quoted(host), quoted(path)));
}

} // namespace

class Http : public QObject {
    Q_OBJECT
private slots:
    void getSendsTheExactRequest();
    void postSendsTheExactRequest();
    void responses_data();
    void responses();
    void failuresGiveAnEmptyText_data();
    void failuresGiveAnEmptyText();
    void utf8ModeChoosesTheRequestBytes();
    void endlessHeadIsGivenUp();
    void endlessBodyEndsWithOutOfMemory();
    void keptAliveConnectionEndsWithTheAnnouncedBody();
    void stopEndsARequestOnASilentServer();
    void destroyingTheThreadDuringARequestDoesNotHang();
    void argumentCounts();
};

void Http::getSendsTheExactRequest() {
    TestServer server(answering("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello 世界"));
    const ScriptResult result = runGet(server.host(), QStringLiteral("/a/b?x=1&y=2"));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.printed, QStringList{QStringLiteral("[hello 世界]")});
    QCOMPARE(server.request(), "GET /a/b?x=1&y=2 HTTP/1.0\r\nHost: " + server.host().toLatin1() + "\r\n\r\n");
}

void Http::postSendsTheExactRequest() {
    TestServer server(answering("HTTP/1.0 200 OK\r\n\r\nposted"));
    ScriptHarness harness;
    const ScriptResult result =
        harness.run(QStringLiteral("printf(post(%1,\"/form\",\"a=1&b=2\"))").arg(quoted(server.host())));
    QCOMPARE(result.printed, QStringList{QStringLiteral("posted")});
    QCOMPARE(server.request(), "POST /form HTTP/1.0\r\n"
                               "Accept: */*\r\n"
                               "User-Agent: Mozilla/4.0\r\n"
                               "Content-Length: 7\r\n"
                               "Accept-Encoding: gzip, deflate\r\n"
                               "Host: " +
                                   server.host().toLatin1() +
                                   "\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Connection: Keep-Alive\r\n"
                                   "\r\n"
                                   "a=1&b=2");
}

// The server's whole answer, then it closes the connection; the body the script gets.
void Http::responses_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("body");
    QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\nServer: t\r\n\r\nbody\r\nline 2") << "[body\r\nline 2]";
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\nmissing") << "[]";
    QTest::newRow("404 with 200 in a head line")
        << QByteArray("HTTP/1.1 404 Not Found\r\nX-Length: 1200\r\n\r\nnot found page") << "[not found page]";
    QTest::newRow("200 split over two head lines")
        << QByteArray("HTTP/1.1 302 Found\r\nX: 2\r\n00\r\n\r\nmoved") << "[]";
    QTest::newRow("line feeds without CR") << QByteArray("HTTP/1.0 200 OK\nA: b\n\nplain") << "[plain]";
    QTest::newRow("head without its empty line") << QByteArray("HTTP/1.0 200 OK\r\nA: b\r\n") << "[]";
    QTest::newRow("zero byte cuts the chunk") << QByteArray("HTTP/1.0 200 OK\r\n\r\nab\0cd", 24) << "[ab]";
    // Chunks of 1023 bytes: each loses what follows its first zero byte, the next one starts afresh.
    QTest::newRow("zero byte in each of two chunks")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(1000, 'a') + QByteArray(1, '\0') + QByteArray(22, 'b') +
               QByteArray("cc") + QByteArray(1, '\0') + QByteArray("tail")
        << "[" + QString(1000, 'a') + "cc]";
    QTest::newRow("empty body") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") << "[]";
    QTest::newRow("nothing at all") << QByteArray() << "[]";
}

void Http::responses() {
    QFETCH(QByteArray, response);
    QFETCH(QString, body);
    TestServer server(answering(response));
    const ScriptResult result = runGet(server.host());
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.printed, QStringList{body});
}

void Http::failuresGiveAnEmptyText_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("host that does not resolve") << "nosuchhost.invalid";
    QTest::newRow("empty host") << "";
    QTest::newRow("nothing listens on the port") << "127.0.0.1:1";
    QTest::newRow("port 0") << "127.0.0.1:0";
    QTest::newRow("port out of range") << "127.0.0.1:65536";
    QTest::newRow("port not a number") << "127.0.0.1:http";
    QTest::newRow("no name before the port") << ":8080";
}

void Http::failuresGiveAnEmptyText() {
    QFETCH(QString, host);
    QElapsedTimer clock;
    clock.start();
    const ScriptResult result = runGet(host);
    QCOMPARE(result.errors, QStringList()); // a network failure is no script error
    QCOMPARE(result.printed, QStringList{QStringLiteral("[]")});
    QVERIFY2(clock.elapsed() < 30000, "a failed request must not hang");
}

// The mode is the word utf8 as written: host, path and body in UTF-8; quoted, or absent, in the local code
// page (GBK here). The response is read in the local code page either way.
void Http::utf8ModeChoosesTheRequestBytes() {
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QVERIFY(gbk);
    TestServer server(answering("HTTP/1.0 200 OK\r\n\r\n" + gbk->fromUnicode(QStringLiteral("好"))));
    QTemporaryDir dir;
    const QString script = QStringLiteral("printf(get(%1,\"/中\",UTF8))\nprintf(get(%1,\"/中\",\"utf8\"))\n"
                                          "printf(post(%1,\"/\",\"中\",utf8))\nprintf(post(%1,\"/\",\"中\"))\n")
                               .arg(quoted(server.host()));
    QFile file(dir.filePath(QStringLiteral("http.rvx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk->fromUnicode(script));
    file.close();

    ProgramOptions options;
    options.arguments = QStringList{QStringLiteral("--console"), file.fileName()};
    options.environment.insert(QStringLiteral("RENDAVOXIL_CODEPAGE"), QStringLiteral("GBK"));
    options.environment.insert(QStringLiteral("RENDAVOXIL_HOME"), dir.path());
    const ConsoleResult result = RunProgram(options, 30000);
    QCOMPARE(result.exitCode, 0);
    const QByteArray utf8 = QStringLiteral("中").toUtf8();
    const QByteArray local = gbk->fromUnicode(QStringLiteral("中"));
    const QList<QByteArray> requests = server.requests();
    QCOMPARE(requests.size(), 4);
    QVERIFY(requests[0].startsWith("GET /" + utf8 + " HTTP/1.0\r\n"));
    QVERIFY(requests[1].startsWith("GET /" + local + " HTTP/1.0\r\n"));
    QVERIFY(requests[2].contains("Content-Length: 3\r\n") && requests[2].endsWith("\r\n\r\n" + utf8));
    QVERIFY(requests[3].contains("Content-Length: 2\r\n") && requests[3].endsWith("\r\n\r\n" + local));
    // The printed lines are in the local code page too: the body, decoded as GBK and written again.
    const QByteArray line = gbk->fromUnicode(QStringLiteral("好")) + '\n';
    QCOMPARE(result.out, QString::fromUtf8(line.repeated(4)));
}

void Http::endlessHeadIsGivenUp() {
    TestServer server([](int connection, const std::atomic<bool>& stopping) {
        TestServer::send(connection, "HTTP/1.0 200 OK\r\n");
        const QByteArray line = "X-Filler: " + QByteArray(1000, 'x') + "\r\n";
        while (!stopping && ::send(connection, line.constData(), line.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    QElapsedTimer clock;
    clock.start();
    const ScriptResult result = runGet(server.host());
    QCOMPARE(result.printed, QStringList{QStringLiteral("[]")});
    QCOMPARE(result.errors, QStringList());
    QVERIFY(clock.elapsed() < 30000);
}

// A body longer than a text may be is given up as it arrives, before it fills the memory.
void Http::endlessBodyEndsWithOutOfMemory() {
    TestServer server([](int connection, const std::atomic<bool>& stopping) {
        TestServer::send(connection, "HTTP/1.0 200 OK\r\n\r\n");
        const QByteArray block(64 * 1024, 'x');
        while (!stopping && ::send(connection, block.constData(), block.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    const qint64 before = ResidentMegabytes();
    ScriptHarness harness;
    const ScriptResult result = harness.run(QStringLiteral("string s = get(%1,\"/\")").arg(quoted(server.host())));
    QCOMPARE(PlainErrors(result),
             QStringList{QStringLiteral("第1行有误：string s = get(%1,\"/\") 内存不足").arg(quoted(server.host()))});
    QVERIFY(ResidentMegabytes() - before < 1000);
}

// post asks for Keep-Alive: a server that keeps the connection open after the body it announced must not
// hold the script until it gives up on the connection.
void Http::keptAliveConnectionEndsWithTheAnnouncedBody() {
    TestServer server([](int connection, const std::atomic<bool>& stopping) {
        TestServer::send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: keep-alive\r\n\r\nhello");
        waitForStop(stopping);
    });
    QElapsedTimer clock;
    clock.start();
    ScriptHarness harness;
    const ScriptResult result =
        harness.run(QStringLiteral("printf(post(%1,\"/\",\"a=1\"))").arg(quoted(server.host())));
    QCOMPARE(result.printed, QStringList{QStringLiteral("hello")});
    QVERIFY2(clock.elapsed() < 5000, "the body was complete");
}

void Http::stopEndsARequestOnASilentServer() {
    TestServer server(neverAnswering());
    ScriptHarness harness;
    QElapsedTimer sinceStop;
    std::thread stopper([&] {
        while (server.connections() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the request is waiting for an answer
        sinceStop.start();
        harness.thread->requestStop();
    });
    const ScriptResult result =
        harness.run(QStringLiteral("string s = get(%1,\"/\")\nprintf(\"after\")").arg(quoted(server.host())));
    stopper.join();
    const qint64 took = sinceStop.elapsed();
    QCOMPARE(result.printed, QStringList()); // the run ended with the stopped statement
    QVERIFY2(took < 1000, qPrintable(QStringLiteral("the stop took %1 ms").arg(took)));
}

// The window's exit stops the run and waits for its thread: a request on a silent server must not hold it.
void Http::destroyingTheThreadDuringARequestDoesNotHang() {
    TestServer server(neverAnswering());
    ScriptHarness harness;
    BeginRun(*harness.thread, QStringLiteral("printf(get(%1,\"/\"))").arg(quoted(server.host())));
    QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, 10000);
    QElapsedTimer clock;
    clock.start();
    harness.thread.reset();
    QVERIFY(clock.elapsed() < 1000);
}

void Http::argumentCounts() {
    TestServer server(answering("HTTP/1.0 200 OK\r\n\r\nx"));
    const QString host = quoted(server.host());
    const struct {
        QString call;
        QString message;
    } cases[] = {
        {QStringLiteral("get(%1)").arg(host), QStringLiteral(" get需2-3个参数")},
        {QStringLiteral("get(%1,\"/\",utf8,x)").arg(host), QStringLiteral(" get需2-3个参数")},
        {QStringLiteral("post(%1,\"/\")").arg(host), QStringLiteral(" post需3-4个参数")},
        {QStringLiteral("post(%1,\"/\",\"b\",utf8,x)").arg(host), QStringLiteral(" post需3-4个参数")},
        // An argument that fails is reported by its own evaluation, and no request leaves.
        {QStringLiteral("get(%1,nosuchname)").arg(host), QStringLiteral("nosuchname string参数不正确")},
    };
    for (const auto& c : cases) {
        ScriptHarness harness;
        const ScriptResult result = harness.run(QStringLiteral("printf(\"[\" + %1 + \"]\")").arg(c.call));
        QCOMPARE(result.printed, QStringList{QStringLiteral("[]")});
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors.first().contains(c.message), qPrintable(result.errors.first()));
    }
    QCOMPARE(server.connections(), 0);
}

QTEST_GUILESS_MAIN(Http)
#include "tst_http.moc"
