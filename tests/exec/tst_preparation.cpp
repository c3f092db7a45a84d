// Script text to instruction list: the splitter, comments, macros, #insert and reading script files.
#include "exec/preparation.h"
#include "runtime/localcodec.h"
#include "runtime/scriptfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

class Preparation : public QObject {
    Q_OBJECT
private slots:
    void splitStatements_data();
    void splitStatements();
    void prepare_data();
    void prepare();
    void sourceLines_data();
    void sourceLines();
    void selfGrowingMacrosStop();
    void refreshExpandsInsertions();
    void refreshLeavesUnreadableInsertions();
    void insertionsMatchThePlainExpansion();
    void refusedInsertionsAreCheap();
    void readScriptFile();
};

void Preparation::splitStatements_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two with comment") << "a=1; b=2;  // set" << QStringList{"a=1", "b=2"};
    QTest::newRow("semicolon in quotes") << R"(printf("x;y"); msleep(10))"
                                         << QStringList{R"(printf("x;y"))", "msleep(10)"};
    QTest::newRow("for header") << "for(int i=0;i<3;i++)" << QStringList{"for(int i=0;i<3;i++)"};
    QTest::newRow("slashes in quotes") << R"(printf("a//b"))" << QStringList{R"(printf("a//b"))"};
    QTest::newRow("brace stays") << "if(a==1){" << QStringList{"if(a==1){"};
    QTest::newRow("only comment") << "// nothing" << QStringList{};
    QTest::newRow("single slash") << "a=4/2;b" << QStringList{"a=4/2", "b"};
    QTest::newRow("trailing slash") << "a/" << QStringList{"a/"};
    // A closing parenthesis without an opening one ends splitting for the rest of the line, so
    // both later semicolons stay in the text.
    QTest::newRow("stray paren") << "x); y; z" << QStringList{"x); y; z"};
    // Inside a quote that never closes, neither the semicolon nor the slashes count, and the line
    // stays one statement.
    QTest::newRow("unclosed quote swallows") << R"(printf("a; b // c)" << QStringList{R"(printf("a; b // c)"};
    QTest::newRow("quote closes after split") << R"(a"b;c"; d)" << QStringList{R"(a"b;c")", "d"};
    QTest::newRow("empty pieces") << ";;a;;" << QStringList{"a"};
    QTest::newRow("empty line") << "" << QStringList{};
}

void Preparation::splitStatements() {
    QFETCH(QString, line);
    QFETCH(QStringList, statements);
    // The entry put in first shows that splitting appends to the list and keeps what it already
    // held.
    QStringList list{"before"};
    SplitStatements(line, list);
    QCOMPARE(list, QStringList{"before"} + statements);
}

void Preparation::prepare_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blank lines") << "  \n\t\n \r\n" << QStringList{};
    QTest::newRow("crlf trimmed") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("hash colon comments") << "x #: note\ny #：note\nz" << QStringList{"x", "y", "z"};
    QTest::newRow("hash bracket block") << "a\n#[ gone\nstill gone #]b" << QStringList{"a", "b"};
    QTest::newRow("markers inside quotes too") << R"(printf("#:x"))" << QStringList{R"(printf("//x"))"};
    QTest::newRow("block comments do not nest") << "/* a /* b */ c */\nd" << QStringList{"c */", "d"};
    QTest::newRow("same comment removed everywhere") << "/*x*/a/*x*/b" << QStringList{"ab"};
    QTest::newRow("a slash and a star around a comment open the next") << "x//*c*/*d*/e" << QStringList{"xe"};
    // Comments go in one pass, left to right: a copy of an earlier comment inside a later one ends that one too.
    QTest::newRow("copy of a comment inside a later one") << "/*x*/a\n/* y /*x*/ z */" << QStringList{"a", "z */"};
    QTest::newRow("unterminated block") << "a\nb /* c\nd" << QStringList{"a", "b"};
    QTest::newRow("macro chain") << "#define N 5\n#define M N\nint x = M" << QStringList{"int x = 5"};
    QTest::newRow("macro hits inside words") << "#define a 1\nvar b = 2" << QStringList{"v1r b = 2"};
    QTest::newRow("macro value comment cut") << "#define V 7 // seven\nx=V" << QStringList{"x=7"};
    QTest::newRow("one blank line between macros") << "#define A 1\n\n#define B 2\nA+B" << QStringList{"1+2"};
    QTest::newRow("two blank lines end macros")
        << "#define A 1\n\n\n#define B 2\nA+B" << QStringList{"#define B 2", "1+B"};
    QTest::newRow("macro after a statement stays") << "x\n#define A 1\nA" << QStringList{"x", "#define A 1", "A"};
    QTest::newRow("macro expanding to itself") << "#define a a\na" << QStringList{"a"};
    QTest::newRow("insert is a statement before a run") << "#insert x.rvx" << QStringList{"#insert x.rvx"};
    QTest::newRow("ideographic and no-break spaces are blanks")
        << QString::fromUtf8("#define\u3000N 5\n#define M\u00a06\nN+M") << QStringList{"5+6"};
}

void Preparation::prepare() {
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QCOMPARE(StatementTexts(PrepareInstructions(text)), statements);
}

namespace {
// Each statement as "text @file:line".
QStringList placed(const PreparedScript& script) {
    QStringList out;
    for (const PreparedStatement& statement : script)
        out << QStringLiteral("%1 @%2:%3").arg(statement.text, statement.source.file).arg(statement.source.line);
    return out;
}
} // namespace

void Preparation::sourceLines_data() {
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("blank and comment lines") << false << "a\n\n// c\n  #: d\nb" << 1 << QStringList{"a @s:1", "b @s:5"};
    QTest::newRow("semicolons share the line")
        << false << "a; b\r\nc" << 1 << QStringList{"a @s:1", "b @s:1", "c @s:2"};
    QTest::newRow("block comment over lines")
        << false << "/* x\ny */ a\n#[\n#] b" << 1 << QStringList{"a @s:2", "b @s:4"};
    // The text on both sides of a comment joins: the statement is where it begins.
    QTest::newRow("joined by a comment") << false << "a /* x\n */ b\nc" << 1 << QStringList{"a  b @s:1", "c @s:3"};
    QTest::newRow("macros go, their uses stay")
        << false << "#define N 5\n#define M N\n\nint x = M" << 1 << QStringList{"int x = 5 @s:4"};
    QTest::newRow("a text trimmed of blank lines") << false << "a\nb" << 3 << QStringList{"a @s:3", "b @s:4"};
    QTest::newRow("refresh trims and counts") << true << "\n\n  a\nb" << 1 << QStringList{"a @s:3", "b @s:4"};
    QTest::newRow("refresh macro lines") << true << "#define TWO x=1;y=2\n\nTWO" << 1
                                         << QStringList{"x=1 @s:3", "y=2 @s:3"};
    QTest::newRow("inserted files name themselves")
        << true << "x\n#insert sub.rvx\ny" << 1
        << QStringList{"x @s:1", "p @sub.rvx:1", "q @sub.rvx:3", "d @deep.rvx:2", "y @s:3"};
    QTest::newRow("an insertion that fails stays where it was")
        << true << "x\n\n#insert none.rvx" << 1 << QStringList{"x @s:1", "#insert none.rvx @s:3"};
}

void Preparation::sourceLines() {
    QFETCH(bool, refresh);
    QFETCH(QString, text);
    QFETCH(int, firstLine);
    QFETCH(QStringList, statements);
    const QMap<QString, QString> files{{"sub.rvx", "p\n\nq\n#insert deep.rvx"}, {"deep.rvx", "\nd\n"}};
    const InsertReader reader = [&](const QString& path, QString& content) {
        content = files.value(path);
        return files.contains(path);
    };
    const SourceLine start{QStringLiteral("s"), firstLine};
    QCOMPARE(placed(refresh ? PrepareRefreshInstructions(text, reader, start) : PrepareInstructions(text, start)),
             statements);
}

void Preparation::selfGrowingMacrosStop() {
    // Every directive doubles the text of the ones after it; expansion must stop instead of eating memory.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += "#define a aa\n";
    text += "a\n";
    const QStringList list = StatementTexts(PrepareInstructions(text));
    QVERIFY(!list.isEmpty());
    int total = 0;
    for (const QString& s : list)
        total += s.size();
    QVERIFY(total <= (1 << 21));
}

void Preparation::refreshExpandsInsertions() {
    QTemporaryDir dir;
    QMap<QString, QString> files{{"a.rvx", "printf(1)\n#insert b.rvx"}, {"b.rvx", "printf(2)"}};
    const InsertReader reader = [&](const QString& path, QString& text) {
        if (!files.contains(path)) return false;
        text = files.value(path);
        return true;
    };
    QCOMPARE(StatementTexts(PrepareRefreshInstructions("#insert a.rvx\nprintf(3)", reader)),
             (QStringList{"printf(1)", "printf(2)", "printf(3)"}));
    // Refresh macros keep their value as written and turn ";" into line breaks.
    QCOMPARE(StatementTexts(PrepareRefreshInstructions("#define TWO x=1;y=2\nTWO", reader)),
             (QStringList{"x=1", "y=2"}));
    // Comments go before refresh too, so statement numbers match those of the first preparation.
    QCOMPARE(StatementTexts(PrepareRefreshInstructions("/* c */a\n#: note\nb", reader)), (QStringList{"a", "b"}));
}

void Preparation::refreshLeavesUnreadableInsertions() {
    int reads = 0;
    const InsertReader selfInserting = [&](const QString& path, QString& text) {
        ++reads;
        if (path == "missing.rvx") return false;
        text = "printf(1)\n#insert self.rvx";
        return true;
    };
    const QStringList missing = StatementTexts(PrepareRefreshInstructions("#insert missing.rvx\nx", selfInserting));
    QCOMPARE(missing, (QStringList{"#insert missing.rvx", "x"}));
    const QStringList self = StatementTexts(PrepareRefreshInstructions("#insert self.rvx", selfInserting));
    QVERIFY(reads < 1000);
    QVERIFY(self.size() > 1);
    QCOMPARE(self.last(), QStringLiteral("#insert self.rvx"));
}

namespace {

// The rule of #insert, done plainly: scan the whole text, take the last directive that has not failed, put its
// file in place of every copy of it, and start again; at most 256 insertions, a text of at most 2^20
// characters, and no insertion once the texts after the insertions so far and the files too large to insert add
// up to more than 16 Mi characters.
QString plainInsertions(QString text, const InsertReader& reader) {
    const QRegularExpression directive(QStringLiteral(R"(#insert\s+([^\n]+))"),
                                       QRegularExpression::DotMatchesEverythingOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    QStringList failed;
    int insertions = 0;
    qsizetype work = 0;
    for (;;) {
        QList<QRegularExpressionMatch> all;
        for (QRegularExpressionMatchIterator it = directive.globalMatch(text); it.hasNext();)
            all.append(it.next());
        int chosen = all.size() - 1;
        while (chosen >= 0 && failed.contains(all[chosen].captured(0)))
            --chosen;
        if (chosen < 0) return text;
        const QString whole = all[chosen].captured(0);
        QString inserted;
        if (insertions >= 256 || work > (qsizetype(16) << 20) || !reader(all[chosen].captured(1).trimmed(), inserted)) {
            failed.append(whole);
            continue;
        }
        if (text.size() + text.count(whole) * (inserted.size() - whole.size()) > (1 << 20)) {
            failed.append(whole);
            work += inserted.size(); // read for nothing, but read all the same
            continue;
        }
        ++insertions;
        text.replace(whole, inserted);
        work += text.size();
    }
}

} // namespace

void Preparation::insertionsMatchThePlainExpansion() {
    // Pieces that make directives of every shape: repeated, several on a line, split over blank lines,
    // inside other text, unreadable, inserting each other and themselves.
    const QStringList pieces{"printf(1)",
                             "x=2",
                             "#insert a.rvx",
                             "#insert b.rvx",
                             "#insert  c.rvx  ",
                             "#insert\n\nb.rvx",
                             "y#insert a.rvx",
                             "#insert missing.rvx",
                             "#insert a.rvx #insert b.rvx",
                             "#insert c.rvx\n",
                             "#insert",
                             "\n"};
    QRandomGenerator random(4711);
    const auto make = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(pieces.size())] + (random.bounded(3) ? "\n" : " ");
        return text;
    };
    for (int round = 0; round < 100; ++round) {
        QMap<QString, QString> files{{"a.rvx", make(2)}, {"b.rvx", make(3)}, {"c.rvx", make(2)}};
        const InsertReader reader = [&](const QString& path, QString& text) {
            if (!files.contains(path)) return false;
            text = files.value(path);
            return true;
        };
        const QString script = make(6).trimmed();
        const QStringList expected = StatementTexts(PrepareInstructions(plainInsertions(script, reader)));
        QCOMPARE(StatementTexts(PrepareRefreshInstructions(script, reader)), expected);
    }
}

// A file too large to insert is refused before it is read; one that is read and then does not fit counts
// against the insertion work, so that hundreds of directives naming it read it only a few times.
void Preparation::refusedInsertionsAreCheap() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.rvx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(kMaxInsertedFileBytes + 1, 'a')) == kMaxInsertedFileBytes + 1);
    file.close();
    QString text;
    QVERIFY(!ReadInsertedFile(path, text));
    QVERIFY(text.isEmpty());
    QVERIFY(file.resize(9));
    QVERIFY(ReadInsertedFile(path, text));
    QCOMPARE(text, QStringLiteral("aaaaaaaaa"));

    int reads = 0;
    const InsertReader tooLarge = [&reads](const QString&, QString& inserted) {
        ++reads;
        inserted = QString((1 << 20) + 1, 'a');
        return true;
    };
    QString script;
    for (int i = 0; i < 300; ++i)
        script += QStringLiteral("#insert big%1.rvx\n").arg(i);
    QCOMPARE(StatementTexts(PrepareRefreshInstructions(script, tooLarge)).size(),
             300); // every directive stays, to fail
    QVERIFY2(reads <= 17, qPrintable(QString::number(reads)));
}

void Preparation::readScriptFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.rvx");
    // Opening for writing empties the old file, and leaving the lambda closes it, so the bytes are
    // on disk before the next read.
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QString text;

    write(QByteArray(50000, 'x'));
    QVERIFY(ReadScriptFile(path, text));
    QCOMPARE(text.size(), kMaxScriptFileBytes);

    // The explicit length keeps the zero byte and what follows it: 9 + 1 + 9 = 19 bytes, of which
    // the text keeps the first 9.
    write(QByteArray("printf(1)\0printf(2)", 19));
    QVERIFY(ReadScriptFile(path, text));
    QCOMPARE(text, QStringLiteral("printf(1)"));

    // A file saved on a Chinese Windows system (GBK) opens with the right characters.
    write(QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("printf(\"你好\")")));
    QVERIFY(ReadScriptFile(path, text));
    QCOMPARE(text, QStringLiteral("printf(\"你好\")"));

    // A cut inside a UTF-8 character does not turn the whole file into GBK.
    QByteArray utf8 = QByteArray(kMaxScriptFileBytes - 1, 'a') + QStringLiteral("你").toUtf8();
    // The last character takes three bytes, so the read limit falls after its first one; that
    // fragment is dropped and the letters before it remain.
    write(utf8);
    QVERIFY(ReadScriptFile(path, text));
    QCOMPARE(text, QString(kMaxScriptFileBytes - 1, 'a'));

    // A folder can't be read as a script, and the failure must also clear the text left from the
    // previous read.
    QVERIFY(!ReadScriptFile(dir.path(), text));
    QVERIFY(text.isEmpty());
    QVERIFY(!ReadScriptFile(dir.filePath("none.rvx"), text));
}

QTEST_GUILESS_MAIN(Preparation)
#include "tst_preparation.moc"
