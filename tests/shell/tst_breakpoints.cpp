// The editor's breakpoints following their lines through edits, and kept per script.
#include "shell/breakpoints.h"

#include <QtTest>

class BreakpointsTest : public QObject {
    Q_OBJECT
private slots:
    void follow_data();
    void follow();
    void keptPerScript();
};

void BreakpointsTest::follow_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QList<int>>("moved");
    QTest::newRow("typed on its line") << "a\nb\nc"
                                       << "a\nbx\nc" << QList<int>{2} << QList<int>{2};
    QTest::newRow("line added above") << "a\nb"
                                      << "z\na\nb" << QList<int>{2} << QList<int>{3};
    QTest::newRow("line break at its start") << "a\nb"
                                             << "a\n\nb" << QList<int>{2} << QList<int>{3};
    QTest::newRow("line break at its end") << "a\nb\nc"
                                           << "a\nb\n\nc" << QList<int>{2} << QList<int>{2};
    QTest::newRow("its line split") << "a\nbc\nd"
                                    << "a\nb\nc\nd" << QList<int>{2, 3} << QList<int>{2, 4};
    QTest::newRow("its line deleted") << "a\nb\nc"
                                      << "a\nc" << QList<int>{2, 3} << QList<int>{2};
    QTest::newRow("lines between deleted") << "a\nb\nc\nd"
                                           << "a\nd" << QList<int>{1, 4} << QList<int>{1, 2};
    QTest::newRow("every line re-indented") << "if(x)\n{\na\n}"
                                            << "if(x)\n{\n    a\n}" << QList<int>{3} << QList<int>{3};
    QTest::newRow("replaced by more lines") << "a\nb\nc"
                                            << "a\nX\nY\nc" << QList<int>{2} << QList<int>{};
    QTest::newRow("lines pasted into it") << "a\nbc\nd"
                                          << "a\nbX\nYc\nd" << QList<int>{2} << QList<int>{2};
    QTest::newRow("the same text further on") << "a\nb\nc\nd"
                                              << "a\nX\nc\nY\nd" << QList<int>{3} << QList<int>{3};
    QTest::newRow("joined to the line above") << "a\nb\nc"
                                              << "ab\nc" << QList<int>{2, 3} << QList<int>{2};
    QTest::newRow("all text replaced") << "a\nb"
                                       << "" << QList<int>{1, 2} << QList<int>{};
}

void BreakpointsTest::follow() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, moved);
    Breakpoints breakpoints;
    for (const int line : lines)
        breakpoints.toggle(line);
    breakpoints.follow(before, after);
    QList<int> got = breakpoints.lines().values();
    std::sort(got.begin(), got.end());
    QCOMPARE(got, moved);
}

void BreakpointsTest::keptPerScript() {
    Breakpoints breakpoints;
    breakpoints.switchScript("a.rvx", "1\n2\n3");
    breakpoints.toggle(3);
    QVERIFY(breakpoints.toggle(1));
    QVERIFY(!breakpoints.toggle(1)); // cleared again
    breakpoints.switchScript("b.rvx", "x");
    QVERIFY(breakpoints.lines().isEmpty());
    breakpoints.toggle(1);
    breakpoints.renameScript("c.rvx");         // saved under another name: they go with it
    breakpoints.switchScript("a.rvx", "1\n2"); // shorter now: line 3 is gone
    QVERIFY(breakpoints.lines().isEmpty());
    breakpoints.switchScript("c.rvx", "x");
    QCOMPARE(breakpoints.lines(), QSet<int>{1});
    breakpoints.switchScript("b.rvx", "x");
    QVERIFY(breakpoints.lines().isEmpty());
}

QTEST_GUILESS_MAIN(BreakpointsTest)
#include "tst_breakpoints.moc"
