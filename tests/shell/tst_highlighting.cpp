// Editor colours: the rules on the examples, and line-by-line colouring (also while typing) against the
// whole document rebuilt as one piece of HTML and read back by the toolkit's own HTML reader.
#include "shell/highlighting.h"

#include <QFile>
#include <QRegExp>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// Colour of every character (invalid: the default colour).
using Colours = QVector<QColor>;

// The whole-text rebuild: escape, the rules, line comments, block comments, line breaks, one paragraph.
QString wholeDocumentHtml(const QString& text) {
    // From here on t is HTML source, so p and e count entities and the rules' tags too and are not
    // positions in the script.
    QString t = EscapeScriptText(text);
    ApplyColouringRules(t);
    const QString open = QStringLiteral("<span><span style='color:#808080;'>");
    const QString close = QStringLiteral("</span></span>");
    // The rules have already coloured the inside of comments. A span inside another wins over the
    // outer one's colour, so the inner spans must go before a piece is wrapped in grey.
    auto strip = [](QString s) {
        s.replace(QRegExp(QStringLiteral("<span[^>]*>")), QString());
        s.replace(QRegExp(QStringLiteral("</span>")), QString());
        return s;
    };
    int p = QRegExp(QStringLiteral("//")).indexIn(t);
    while (p >= 0) {
        int from;
        if (p > 0 && t.at(p - 1) == QLatin1Char(':')) {
            from = p + 2;
        } else {
            int e = QRegExp(QStringLiteral("\n")).indexIn(t, p);
            // Without a line end the comment runs to the end of the text. e - p + 1 is then one
            // more than what is left: mid() stops at the end by itself, and the qMin below does
            // the same for replace().
            if (e < 0) e = t.size();
            const QString wrapped = open + strip(t.mid(p, e - p + 1)) + close;
            t.replace(p, qMin(e - p + 1, t.size() - p), wrapped);
            // The wrapped text still contains its //, so the search has to go on behind it. From p
            // it would find the same comment for ever.
            from = p + wrapped.size();
        }
        p = QRegExp(QStringLiteral("//")).indexIn(t, from);
    }
    p = QRegExp(QStringLiteral("/\\*")).indexIn(t);
    while (p >= 0) {
        int e = QRegExp(QStringLiteral("\\*/")).indexIn(t, p);
        // An unclosed block comment is grey to the end of the text. The length e - p + 2 is then
        // two too long and is cut back by mid() and qMin.
        if (e < 0) e = t.size();
        const QString wrapped = open + strip(t.mid(p, e - p + 2)) + close;
        t.replace(p, qMin(e - p + 2, t.size() - p), wrapped);
        p = QRegExp(QStringLiteral("/\\*")).indexIn(t, p + wrapped.size());
    }
    // This has to wait until the line comments are done, as they end at "\n". The reader turns
    // <br/> into a line separator, one character like the paragraph end in the editor, so
    // positions agree in both documents.
    t.replace(QRegExp(QStringLiteral("\n")), QStringLiteral("<br/>"));
    // pre-wrap makes the reader keep runs of blanks. If they were merged into one, every later
    // position would be shifted against the script.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                          "\"http://www.w3.org/TR/REC-html40/strict.dtd\"><html><head><meta name=\"qrichtext\" "
                          "content=\"1\" /><style type=\"text/css\">p, li { white-space: pre-wrap; "
                          "line-height:120%; }</style></head><body style=\" font-family:'Arial'; font-size:10.5pt; "
                          "font-weight:400; font-style:normal;\"><p style=\" margin-top:3px; margin-bottom:2px; "
                          "margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\">") +
           t + QStringLiteral("</p></body></html>");
}

// The colours are read from the character formats of the fragments, because the HTML reader stores
// them in the document itself. With plain set, the caller can also check that no text was lost or
// changed on the way.
Colours coloursOfRebuild(const QString& text, QString* plain = nullptr) {
    QTextDocument document;
    document.setHtml(wholeDocumentHtml(text));
    if (plain) *plain = document.toPlainText();
    // characterCount() includes the end of the last paragraph, which is not part of the text: "ab"
    // counts 3 and gets 2 entries.
    Colours colours(document.characterCount() - 1);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The property is tested first because the default brush reports black, which would
            // look like a colour chosen by the rules.
            const QColor c = f.charFormat().hasProperty(QTextFormat::ForegroundBrush)
                                 ? f.charFormat().foreground().color()
                                 : QColor();
            for (int i = 0; i < f.length(); ++i)
                colours[f.position() + i] = c;
        }
    return colours;
}

// The highlighter's colours are in each block's layout, not in the character formats, so they are
// read from there. A range counts from the start of its block: in a block at 10, a range at 2 of
// length 3 fills entries 12 to 14. Line ends lie in no range and stay invalid.
Colours coloursOfEditor(QTextDocument& document) {
    Colours colours(document.characterCount() - 1);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            for (int i = 0; i < range.length; ++i)
                colours[block.position() + range.start + i] = range.format.foreground().color();
    return colours;
}

// "text:colour" pieces of a line, for readable expectations ("-" is the default colour).
QString describe(const QString& text, const Colours& colours) {
    QStringList pieces;
    int start = 0;
    // i runs one past the last character so that the last piece is closed as well. For "x = 1 //
    // note" a piece ends at 6, where the colour changes, and the other at 13, the end. An empty
    // text gives an empty description.
    for (int i = 1; i <= text.size(); ++i) {
        // A line end shows no colour: it joins the piece before it.
        if (i < text.size() && (colours.at(i) == colours.at(start) || text.at(i) == QLatin1Char('\n'))) continue;
        const QColor c = colours.at(start);
        pieces << text.mid(start, i - start) + QLatin1Char(':') +
                      (c.isValid() ? c.name().toUpper().mid(1) : QStringLiteral("-"));
        start = i;
    }
    return pieces.join(QLatin1Char('|'));
}

QString firstDifference(const QString& text, const Colours& expected, const Colours& actual) {
    // The sizes come first, since the loop below uses one index for both lists and for the text.
    if (expected.size() != actual.size())
        return QStringLiteral("length %1 vs %2").arg(expected.size()).arg(actual.size());
    for (int i = 0; i < expected.size(); ++i)
        if (expected.at(i) != actual.at(i) && text.at(i) != QLatin1Char('\n')) // a line end shows no colour
            return QStringLiteral("at %1 (%2): %3 vs %4")
                .arg(i)
                .arg(text.mid(qMax(0, i - 10), 20))
                .arg(expected.at(i).name(), actual.at(i).name());
    return QString();
}

// Comments, strings and calls that cross each other, block comments over several lines.
QString trickyScript() {
    // The macro is joined to the path by the compiler, so it has to be a string literal.
    QFile file(QStringLiteral(RENDAVOXIL_SOURCE_DIR "/tests/shell/fixtures/tricky.rvx"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A document coloured as the editor colours it.
struct EditorDocument {
    // The document is declared before the highlighter because it must exist when the highlighter
    // is built on it, and it must outlive it.
    QTextDocument document;
    ScriptHighlighter highlighter{laidOut(document)};

    // As in an editor: changes are announced only to a laid-out document.
    static QTextDocument* laidOut(QTextDocument& d) {
        // The call creates the layout on first use, so it is needed although its result is
        // dropped.
        d.documentLayout();
        return &d;
    }
    EditorDocument() { QCoreApplication::processEvents(); } // the highlighter takes over the document
    // Lines whose colours wait for the window to be idle get them.
    void idle() {
        // There is no time limit: the loop ends when the highlighter reports that no line is
        // waiting.
        while (highlighter.colouringPending())
            QCoreApplication::processEvents();
    }
};

} // namespace

// First the exact HTML of one line is checked, then short examples with written-out colours, then
// whole scripts against the rebuild. The examples also run through the rebuild, which ties it to
// known results before the later tests rely on it.
class HighlightingTest : public QObject {
    Q_OBJECT
private slots:
    void callTemplateHtml() {
        HighlightState state;
        // The spans nest as the calls do: the whole strlen call lies inside the argument span of
        // printf, and each closing bracket has the colour of its own call.
        QCOMPARE(HighlightLineHtml(QStringLiteral("printf(strlen(a))"), state),
                 QStringLiteral("<span><span style='color:#36368F;'>printf(</span></span>"
                                "<span><span style='color:#4F4F4F;'>"
                                "<span><span style='color:#68228B;'>strlen(</span></span>"
                                "<span><span style='color:#4F4F4F;'>a</span></span>"
                                "<span><span style='color:#68228B;'>)</span></span>"
                                "</span></span><span><span style='color:#36368F;'>)</span></span>"));
    }

    void lineColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested call") << "printf(strlen(a))"
                                     << "printf(:36368F|strlen(:68228B|a:4F4F4F|):68228B|):36368F";
        QTest::newRow("line comment") << "x = 1 // note"
                                      << "x = 1 :-|// note:808080";
        // The two slashes stay in the default colour and do not start a comment.
        QTest::newRow("// after a colon") << "c://x"
                                          << "c://x:-";
        // The grey of "b" comes from the line before it, so this row needs the state that is
        // carried from line to line.
        QTest::newRow("unclosed block comment") << "y /* a\nb"
                                                << "y :-|/* a\nb:808080";
        QTest::newRow("less-than as typed") << "a < b"
                                            << "a < b:-";
        // The sign is escaped for HTML but must count as one character again, or the colours
        // behind it would be shifted.
        QTest::newRow("ampersand entity stays as typed") << "a &amp; b"
                                                         << "a &amp; b:-";
        // The blank belongs to the coloured piece, and the next row shows that without it nothing
        // is coloured.
        QTest::newRow("declaration") << "var x"
                                     << "var :AAAA00|x:-";
        QTest::newRow("no declaration without blank") << "varx"
                                                      << "varx:-";
        // With nothing between the brackets, both parts of the call have the same colour and
        // describe() joins them.
        QTest::newRow("excelquit without arguments") << "excelquit()"
                                                     << "excelquit():36368F";
        // The call ends at the first bracket, so "b)" is back in the default colour.
        QTest::newRow("first ) ends a string function") << "strlen(a)b)"
                                                        << "strlen(:68228B|a:4F4F4F|):68228B|b):-";
        QTest::newRow("string literal in a call") << "printf(\"hi\")"
                                                  << "printf(:36368F|\"hi\":008000|):36368F";
        QTest::newRow("typetext is a command") << "typetext(\"hi\")"
                                               << "typetext(:36368F|\"hi\":008000|):36368F";
        QTest::newRow("jumps") << "goto x"
                               << "goto :CD22FF|x:-";
    }
    void lineColours() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        EditorDocument editor;
        QTextDocument& document = editor.document;
        document.setPlainText(text);
        // The colours are read without idle(), so a short text must be fully coloured when
        // setPlainText() returns.
        QCOMPARE(describe(text, coloursOfEditor(document)), expected);
        QString rebuilt;
        QCOMPARE(describe(text, coloursOfRebuild(text, &rebuilt)), expected);
        QCOMPARE(rebuilt, text); // the rebuilt text reads back as typed
    }

    void sameColoursAsWholeRebuild() {
        const QString text = trickyScript();
        EditorDocument editor;
        QTextDocument& document = editor.document;
        document.setPlainText(text);
        // In a failure message the colour before "vs" is the rebuild's and the one after it the
        // editor's.
        const QString difference = firstDifference(text, coloursOfRebuild(text), coloursOfEditor(document));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Typing character by character, then opening and closing a block comment above everything: the
    // state carried between lines is brought up to date as far as it changes.
    void typingKeepsColoursExact() {
        const QString script = trickyScript();
        EditorDocument editor;
        QTextDocument& document = editor.document;
        QTextCursor cursor(&document);
        for (const QChar c : script)
            cursor.insertText(QString(c));
        // QVERIFY2 returns from this lambda only. A failed step is recorded, and the steps after
        // it still run.
        auto check = [&](const char* step) {
            editor.idle();
            const QString text = document.toPlainText();
            const QString difference = firstDifference(text, coloursOfRebuild(text), coloursOfEditor(document));
            QVERIFY2(difference.isEmpty(), qPrintable(QString::fromLatin1(step) + QLatin1Char(' ') + difference));
        };
        check("typed");
        QTextCursor top(&document);
        top.insertText(QStringLiteral("/*"));
        check("opened at the top");
        // Block numbers start at 0, so this is the start of the sixth line, and the fixture needs
        // at least six.
        QTextCursor middle(document.findBlockByNumber(5));
        middle.insertText(QStringLiteral("*/"));
        check("closed in the middle");
        middle.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
        middle.removeSelectedText();
        top.movePosition(QTextCursor::Start);
        top.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
        top.removeSelectedText();
        check("both removed");
    }

    // An edit at the top of a long script that changes every line after it: the edit returns with its own
    // line coloured and the others still to do, and the idle window colours them as a rebuild would.
    void longScriptIsColouredWhileIdle() {
        QString script;
        // Whole copies are added until the size is reached. Only the size ends the loop, so the
        // fixture must not be empty.
        for (int i = 0; script.size() < 100000; ++i)
            script += trickyScript();
        EditorDocument editor;
        QTextDocument& document = editor.document;
        document.setPlainText(script);
        // Loading leaves nothing waiting even at this length, so what is pending after the next
        // edit comes from that edit.
        QVERIFY(!editor.highlighter.colouringPending());
        QTextCursor top(&document);
        top.insertText(QStringLiteral("/*"));
        // This must be asked before any events are processed, since idle time is when the waiting
        // lines get their colours.
        QVERIFY(editor.highlighter.colouringPending());
        editor.idle();
        const QString text = document.toPlainText();
        const QString difference = firstDifference(text, coloursOfRebuild(text), coloursOfEditor(document));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(HighlightingTest)
#include "tst_highlighting.moc"
