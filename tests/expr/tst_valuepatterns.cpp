// The value pattern table, the family tests and the argument splitter.
#include "exec/language.h"
#include "expr/valuepatterns.h"

#include <QRegExp>
#include <QtTest>

// Holds the value pattern matcher and the function lookup to QRegExp over one list of texts, then
// pins chosen literals, calls, families and argument lists to results written out by hand. Qt Test
// pairs a slot with the slot of the same name ending in _data, runs it once per row, and QFETCH
// reads the row's columns by name. Function lookups and family tests go through the table that
// TheLanguage() returns. The object has no fields, so no test depends on another having run first.
class ValuePatterns : public QObject {
    Q_OBJECT
private slots:
    void sameAsWholeTextRegExp_data();
    void sameAsWholeTextRegExp();
    void literalForms_data();
    void literalForms();
    void callArguments();
    void familyTests_data();
    void familyTests();
    void splitArguments_data();
    void splitArguments();
};

// Every pattern must accept exactly the texts that the language's whole-text regular expression accepts,
// with the same captures. QRegExp with exactMatch is that definition.
void ValuePatterns::sameAsWholeTextRegExp_data() {
    // A row carries only its text, because the expected answer is computed from the regular
    // expression at run time. The text also serves as the row's name, with line breaks spelled out
    // so that a failure report stays on one line.
    QTest::addColumn<QString>("text");
    // clang-format off
    const QStringList texts = {
        "", "5", "-5", "+5", "-", "12", "99999999999", "1e5", "5.", ".5", "-.5", "-0.25", "1.2.3", "1 2", " 5", "5 ",
        QString::fromUtf8("٣٤"), QString::fromUtf8("１２"), "\"a\"", "\"a\"+\"b\"", "\"", "\"\"", "\"a\nb\"",
        "x++", "++x", "x--", "--x", "++", "+++", "x+++", "++x++", "--x--", "a++b", "x\n++", "5--3", "a+b++",
        "strlen(s)", "strlen()", "strlen (s)", "STRLEN(s)", "strlen(a)(b)", "strlen(s) ", "strlen(a\nb)",
        "strlen(s", "date()", "date(\"yyyy\")", "input()", "recognisechange()", "recognise()", "recognisechar(x)",
        "strlistat(l,1)", "strlist(l)", "wb1cell(1,2,3)", "wb4cell(1)", "wb1cell()", "wb2shtvar(1)", "wb3page(x)",
        "wb1(\"a.xlsx\")", "wb12(x)", "excelcall()", "csvresult(x)", "csvresult()", "fromutf8(x)", "get(a,b)",
        "post()", "strindexof(a,b,c)", "isfile()", "fileread(a)+fileread(b)", "message(\"a\",\"b\",\"c\")"};
    // clang-format on
    for (const QString& text : texts)
        QTest::newRow(text.toUtf8().replace('\n', "\\n").constData()) << text;
}

// Tries one text against the whole table: first each pattern by number, then each function that
// has contexts. QVERIFY2 and QCOMPARE return from the slot when they fail, so a row reports its
// first mismatch and leaves later patterns untried.
void ValuePatterns::sameAsWholeTextRegExp() {
    QFETCH(QString, text);
    for (int i = 0; i < kValuePatternCount; ++i) {
        // The cast relies on the enumerators of ValuePattern running without gaps from 0 to
        // kValuePatternCount - 1.
        const auto pattern = static_cast<ValuePattern>(i);
        QRegExp reference(ValuePatternSource(pattern));
        const bool expected = reference.exactMatch(text);
        QString cap1;
        const bool actual = MatchValuePattern(pattern, text, &cap1);
        QVERIFY2(actual == expected, qPrintable(ValuePatternSource(pattern)));
        // The capture is compared only after a match, so what the matcher leaves in cap1 when it
        // refuses a text is not pinned here.
        if (expected) QCOMPARE(cap1, reference.cap(1));
    }
    // The value functions' patterns, through the lookup the term chains use.
    const Language& language = TheLanguage();
    for (const ValueFunctionForm* function : language.functions()) {
        if (!function->contexts) continue; // no chain looks for it
        QRegExp reference(QString::fromLatin1(function->pattern));
        const bool expected = reference.exactMatch(text);
        QString arguments;
        // Comparing the pointer demands this very table entry, not just some match. If two
        // functions with the same contexts accepted one text, the reference would expect both
        // while the lookup returns one, and the row would fail.
        const bool actual = language.matchFunction(text, function->contexts, &arguments) == function;
        QVERIFY2(actual == expected, function->pattern);
        // argumentCapture says which group holds the arguments, since a pattern may capture
        // something else before them. The lookup hands them over without outer blanks, hence the
        // trimmed() on the reference.
        if (expected) QCOMPARE(arguments, reference.cap(function->argumentCapture).trimmed());
    }
}

// A minus sign is part of a number but a plus sign is not: "-5" is an integer, "+5" is nothing. A
// decimal may lack digits before its point (".5") but not after it ("5.").
void ValuePatterns::literalForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("minus five") << "-5" << true << false << false;
    QTest::newRow("twelve") << "12" << true << false << false;
    QTest::newRow("leading plus") << "+5" << false << false << false;
    QTest::newRow("exponent") << "1e5" << false << false << false;
    QTest::newRow("trailing point") << "5." << false << false << false;
    QTest::newRow("inner blank") << "1 2" << false << false << false;
    QTest::newRow("leading point") << ".5" << false << true << false;
    QTest::newRow("negative decimal") << "-0.25" << false << true << false;
    // Quoted looks at the outer quotes, so a concatenation that begins and ends with a literal
    // passes too. A match therefore doesn't prove that the text is a single literal.
    QTest::newRow("two literals joined") << "\"a\"+\"b\"" << false << false << true;
    QTest::newRow("lone quote") << "\"" << false << false << false;
}

void ValuePatterns::literalForms() {
    QFETCH(QString, text);
    QFETCH(bool, integer);
    QFETCH(bool, decimal);
    QFETCH(bool, quoted);
    QCOMPARE(MatchValuePattern(ValuePattern::IntLiteral, text), integer);
    QCOMPARE(MatchValuePattern(ValuePattern::DecimalLiteral, text), decimal);
    QCOMPARE(MatchValuePattern(ValuePattern::Quoted, text), quoted);
}

void ValuePatterns::callArguments() {
    const Language& language = TheLanguage();
    QString arguments;
    // Only the ends of the argument text are trimmed: " s ,1" comes back as "s ,1", with the blank
    // before the comma kept.
    const ValueFunctionForm* strmid = language.matchFunction("strmid( s ,1)", InText, &arguments);
    QVERIFY(strmid && QLatin1String(strmid->name) == QLatin1String("strmid"));
    QCOMPARE(arguments, QString("s ,1"));
    // A workbook call's arguments are its second capture; the first is the workbook digit.
    const ValueFunctionForm* cellget = language.matchFunction("wb2cellget(1,2,\"Value\")", InText, &arguments);
    // The numbered workbook calls share one entry, so the digit 2 in the text comes back under the
    // name wbNcellget.
    QVERIFY(cellget && QLatin1String(cellget->name) == QLatin1String("wbNcellget"));
    QCOMPARE(arguments, QString("1,2,\"Value\""));
    QVERIFY(language.matchFunction("input()", InText, &arguments));
    // The variable still held the cellget arguments before this lookup, so being empty now shows
    // that a match without arguments overwrites it.
    QVERIFY(arguments.isEmpty());
    // Empty parentheses are accepted or refused function by function: input() matches, strtrim()
    // does not.
    QVERIFY(!language.matchFunction("strtrim()", InText, &arguments));
    // A function is found only in the contexts it has a branch in.
    QVERIFY(!language.matchFunction("strmid(s,1)", InInteger, &arguments));
}

// The four families are independent answers, not a partition. csvresult belongs to three of them,
// while strlistat and filelist are calls that belong to none.
void ValuePatterns::familyTests_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("string");
    QTest::newRow("csvresult") << "csvresult(1)" << true << false << true << true;
    QTest::newRow("csvadd") << "csvadd(a,b)" << true << false << true << false;
    QTest::newRow("date") << "date(\"yyyy\")" << false << false << true << true;
    QTest::newRow("strtolower") << "strtolower(a)" << false << false << true << false;
    QTest::newRow("strlen") << "strlen(a)" << false << false << true << false;
    QTest::newRow("strmid") << "strmid(a,1)" << false << false << false << true;
    QTest::newRow("recognisechar") << "recognisechar(a)" << false << false << false << true;
    QTest::newRow("strlistat") << "strlistat(l,0)" << false << false << false << false;
    QTest::newRow("filelist") << "filelist(a,b)" << false << false << false << false;
    QTest::newRow("wb1cellget") << "wb1cellget(1,1,v)" << false << true << false << false;
    QTest::newRow("wb1") << "wb1(a)" << false << true << false << false;
    QTest::newRow("excelquit") << "excelquit()" << false << true << false << false;
    QTest::newRow("object form") << "wb1cellvar(1,1,1)" << false << false << false << false;
    QTest::newRow("page") << "wb1page(1)" << false << false << false << false;
    QTest::newRow("workbook 4") << "wb4cell(1,1)" << false << false << false << false;
    // The name must be followed directly by its parenthesis and written in lower case. strlen(a)
    // is an integer call above, yet neither this spelling nor the next fits any family.
    QTest::newRow("blank before paren") << "strlen (a)" << false << false << false << false;
    QTest::newRow("upper case") << "STRLEN(a)" << false << false << false << false;
}

void ValuePatterns::familyTests() {
    QFETCH(QString, text);
    QFETCH(bool, csv);
    QFETCH(bool, spreadsheet);
    QFETCH(bool, integer);
    QFETCH(bool, string);
    const Language& language = TheLanguage();
    QCOMPARE(IsCsvCall(language, text), csv);
    QCOMPARE(IsSpreadsheetCall(language, text), spreadsheet);
    QCOMPARE(IsIntFunctionCall(language, text), integer);
    QCOMPARE(IsStringFunctionCall(language, text), string);
}

void ValuePatterns::splitArguments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty") << "" << QStringList();
    // Blank text means no arguments, not one empty argument. Once there is a comma, though, the
    // empty side counts, as the two comma rows below show.
    QTest::newRow("blanks") << "   " << QStringList();
    QTest::newRow("one") << "abc" << QStringList{"abc"};
    QTest::newRow("blanks around, kept inside") << " a b , c " << QStringList{"a b", "c"};
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    QTest::newRow("comma in quotes") << "\"a,b\",c" << QStringList{"\"a,b\"", "c"};
    // Quotes don't hide a parenthesis. The one inside the literal counts as opened and is never
    // closed, so the comma after the literal doesn't split and the whole text stays one argument.
    QTest::newRow("quoted paren protects later comma") << "\"(\",a" << QStringList{"\"(\",a"};
    QTest::newRow("one level of nesting") << "strmid(s,1,2),3" << QStringList{"strmid(s,1,2)", "3"};
    // Depth is not counted. The first closing parenthesis, after b, ends the protection begun at
    // f(, so the comma before c splits, and so does the one before d.
    QTest::newRow("two levels split") << "f(g(a,b),c),d" << QStringList{"f(g(a,b)", "c)", "d"};
    // A quote that is never closed protects commas up to the end of the text.
    QTest::newRow("unbalanced quote") << "\"a,b" << QStringList{"\"a,b"};
}

void ValuePatterns::splitArguments() {
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QCOMPARE(SplitArguments(text), arguments);
}

// This main creates no application object, so tests added here can't rely on an event loop. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(ValuePatterns)
#include "tst_valuepatterns.moc"
