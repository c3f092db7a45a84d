// The precomputed jump tables must answer exactly what the plain textual scans over the list answer:
// random lists of braces, loop headers and labels are checked position by position against those scans.
#include "exec/blockmap.h"
#include "runtime/instructionlist.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Forward scan from header + 2 with depth 1; -2 when the list ends first.
int scanBlockEnd(const QStringList& list, int header) {
    int depth = 1;
    for (int k = header + 2; k < list.size(); ++k) {
        if (k < 0) continue;
        if (list[k] == QLatin1String("{"))
            ++depth;
        else if (list[k] == QLatin1String("}") && --depth == 0)
            return k;
    }
    return -2;
}

// Backward scan from close - 1 with depth 1; -1 for none.
int scanBlockStart(const QStringList& list, int close) {
    int depth = 1;
    for (int k = close - 1; k >= 0; --k) {
        if (list[k] == QLatin1String("}"))
            ++depth;
        else if (list[k] == QLatin1String("{") && --depth == 0)
            return k;
    }
    return -1;
}

// The first match wins, and the label is a prefix: target a finds a:b as well as a: {, while
// target a:b would need a statement beginning with a:b:.
int scanLabel(const QStringList& list, const QString& target) {
    for (int k = 0; k < list.size(); ++k)
        if (list[k].startsWith(target + QLatin1Char(':'))) return k;
    return -1;
}

// Walks back to the nearest header whose raw brace follows it and whose block closes after the
// given position. In loop(2), {, }, break the block ends at 2, before the break at 3, so it is
// passed over; an unclosed block gives -2 and is passed over too.
int scanEnclosingLoop(const QStringList& list, int at) {
    for (int h = at - 1; h >= 0; --h)
        if (LoopHeaderKind(list[h]) != HeaderKind::None && h + 1 < at && list[h + 1] == QLatin1String("{") &&
            scanBlockEnd(list, h) > at)
            return h;
    return -1;
}

// The braces stand among the tokens twice and so are drawn more often; the others include near
// misses such as a labelled brace and a header without its closing parenthesis. Lists hold 0 to 39
// statements, since the upper bound is excluded.
QStringList randomList(QRandomGenerator& random) {
    static const QStringList tokens{"{",    "}",   "{",    "}",     "x",      "while(1)", "loop(2)",  "for(;;)",
                                    "a: {", "a:b", "b: x", "break", "while(", "loop()",   "formula()"};
    QStringList list;
    const int n = random.bounded(0, 40);
    for (int k = 0; k < n; ++k)
        list.append(tokens[random.bounded(tokens.size())]);
    return list;
}

} // namespace

class ControlFlowTables : public QObject {
    Q_OBJECT
private slots:
    void matchesTheTextualScans();
    void headerKinds_data();
    void headerKinds();
    void rebuiltWhenTheListIsReplaced();
};

void ControlFlowTables::matchesTheTextualScans() {
    // The fixed seed gives the same lists on every run, so a failure can be repeated.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 3000; ++round) {
        const QStringList list = randomList(random);
        const BlockMap map(list);
        const QString where = list.join(QLatin1String(" | "));
        // Positions run from -2 up to the list size: the table has to answer outside the list just
        // as the scan does.
        for (int k = -2; k <= list.size(); ++k)
            QVERIFY2(map.blockEnd(k) == scanBlockEnd(list, k), qPrintable(where + " end of " + QString::number(k)));
        // blockStart is compared only at a closing brace and enclosingLoop only at a break, so
        // their answers elsewhere are not fixed by this test.
        for (int k = 0; k < list.size(); ++k) {
            if (list[k] == QLatin1String("}"))
                QVERIFY2(map.blockStart(k) == scanBlockStart(list, k), qPrintable(where));
            if (list[k] == QLatin1String("break"))
                QVERIFY2(map.enclosingLoop(k) == scanEnclosingLoop(list, k), qPrintable(where));
        }
        for (const QString target : {"a", "b", "a:b", "", "c"})
            QCOMPARE(map.labelTarget(target), scanLabel(list, target));
    }
}

void ControlFlowTables::headerKinds_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("kind");
    QTest::newRow("loop") << "loop(3)" << int(HeaderKind::Loop);
    QTest::newRow("empty while") << "while()" << int(HeaderKind::While);
    QTest::newRow("for") << "for(int i=0;i<3;i++)" << int(HeaderKind::For);
    QTest::newRow("no closing parenthesis") << "while(" << int(HeaderKind::None);
    QTest::newRow("blank before parenthesis") << "loop (3)" << int(HeaderKind::None);
    QTest::newRow("labelled header") << "top: loop(3)" << int(HeaderKind::None);
    QTest::newRow("upper case") << "For(;;)" << int(HeaderKind::None);
}

void ControlFlowTables::headerKinds() {
    QFETCH(QString, statement);
    QFETCH(int, kind);
    QCOMPARE(int(LoopHeaderKind(statement)), kind);
}

void ControlFlowTables::rebuiltWhenTheListIsReplaced() {
    InstructionList list;
    JumpTables tables;
    list.replace({"loop(1)", "{", "}"});
    QCOMPARE(tables.current(list).blockEnd(0), 2);
    QCOMPARE(tables.current(list).labelTarget("top"), -1);
    // The same list object is filled anew, so the tables have to notice the change of content. The
    // header moves to 1; the brace at 3 raises the depth to 2, the one at 4 lowers it to 1 and the
    // one at 5 closes the block.
    list.replace({"x", "top: loop(1)", "{", "{", "}", "}"});
    QCOMPARE(tables.current(list).count(), 6);
    QCOMPARE(tables.current(list).blockEnd(1), 5);
    QCOMPARE(tables.current(list).labelTarget("top"), 1);
}

QTEST_APPLESS_MAIN(ControlFlowTables)
#include "tst_controlflowtables.moc"
