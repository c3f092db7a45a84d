// Editor keys without a window: re-indenting, commenting out, and walking the edit history.
#include "shell/edithistory.h"
#include "shell/editorkeys.h"

#include <QtTest>

// Compares whole result strings from the two text functions, then drives one edit history through
// a fixed sequence of records and steps. The re-indent cases are data-driven: one slot fills the
// rows of text and expected result, and Qt runs its partner once for each row. In the history case
// each check depends on the position left by the step before it, so its lines cannot be reordered
// or dropped singly.
class EditorKeysTest : public QObject {
    Q_OBJECT
private slots:
    void reindent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Text of several lines comes back with a line feed after its last line too, which is why
        // the expected text is longer than the indent alone explains.
        QTest::newRow("if without braces indents one line") << "if(a)\nprintf(1)\nprintf(2)"
                                                            << "if(a)\n    printf(1)\nprintf(2)\n";
        QTest::newRow("if with a brace line") << "if(x)\n{\na\n}\nb"
                                              << "if(x)\n{\n    a\n}\nb\n";
        QTest::newRow("while does not indent") << "while(x)\na"
                                               << "while(x)\na\n";
        QTest::newRow("else indents the next line") << "else\nx\ny"
                                                    << "else\n    x\ny\n";
        QTest::newRow("nested braces, tabs and blanks replaced")
            << "for(i)\n{\n\tif(a)\n  {\n b\n  }\n}"
            << "for(i)\n{\n    if(a)\n    {\n        b\n    }\n}\n";
        // The if alone indents b, and for one line only, so the closing brace is back at column 0.
        QTest::newRow("brace at the end of a line does not count") << "if(a){\nb\n}"
                                                                   << "if(a){\n    b\n}\n";
        // The final line feed starts a third, empty line, and that line gets a line feed of its
        // own.
        QTest::newRow("text ending in a line feed gains an empty line") << "a\nb\n"
                                                                        << "a\nb\n\n";
        QTest::newRow("one line stays as it is") << "  if(a)  "
                                                 << "  if(a)  ";
    }
    void reindent() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReindentText(text), expected);
    }

    void commentOut() {
        QCOMPARE(CommentedOut(QStringLiteral("abc")), QStringLiteral("//abc"));
        // The markers are set off with CR LF, while the line feed inside the text stays as it was.
        QCOMPARE(CommentedOut(QStringLiteral("a\nb")), QStringLiteral("/*\r\na\nb\r\n*/"));
    }

    // Snapshots S0 ... S3 with S3 shown; back shows S2; an edit appends S4; back shows S3, then S2.
    void historyWalk() {
        EditHistory history;
        history.reset(QStringLiteral("S0"));
        history.record(QStringLiteral("S1"), 2, 0);
        history.record(QStringLiteral("S2 longer"), 9, 5);
        history.record(QStringLiteral("S3"), 2, 0);
        EditHistory::Entry shown = history.back();
        QCOMPARE(shown.text, QStringLiteral("S2 longer"));
        QCOMPARE(shown.caret, 9);
        QCOMPARE(shown.scroll, 5);
        history.record(QStringLiteral("S2 longer!"), 10, 0);
        // The position counts from 1: the new entry is the fifth, although the walk had gone back
        // to the third. entry() below counts from 0.
        QCOMPARE(history.current(), 5);
        QCOMPARE(history.back().text, QStringLiteral("S3"));
        QCOMPARE(history.back().text, QStringLiteral("S2 longer"));
        QCOMPARE(history.forward().text, QStringLiteral("S3"));
        QCOMPARE(history.forward().text, QStringLiteral("S2 longer!"));
        QCOMPARE(history.forward().text, QStringLiteral("S2 longer!")); // the last stays shown
        QCOMPARE(history.current(), 5);
        // Four steps lead from 5 to 1; the other two must change nothing.
        for (int i = 0; i < 6; ++i)
            history.back();
        QCOMPARE(history.current(), 1);
        QCOMPARE(history.back().text, QStringLiteral("S0")); // the first stays shown
        for (int i = 0; i < history.count(); ++i)            // every entry rebuilds from the changes
            QCOMPARE(history.entry(i).text, (QStringList{"S0", "S1", "S2 longer", "S3", "S2 longer!"}).at(i));
    }
};

QTEST_GUILESS_MAIN(EditorKeysTest)
#include "tst_editorkeys.moc"
