// The string and list functions as scripts use them: through printf and declarations, so that argument
// splitting, evaluation and the chains' contexts take part.
#include "builtins/text/stringfunctions.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"

#include <QtTest>

class StringFunctions : public QObject {
    Q_OBJECT
private slots:
    void scripts_data();
    void scripts();
    void plainReplacementOfManyMatches_data();
    void plainReplacementOfManyMatches();
};

// Each script's printf lines ("|" between them) and the line error it ends with.
void StringFunctions::scripts_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");

    // strreplace: line-break words, plain text, regular expressions
    QTest::newRow("replace line feeds") << "string s=\"a\"+\"\\n\"+\"b\"+\"\\n\"\nprintf(strreplace(s,\"\\n\",\"/\"))"
                                        << "a/b/"
                                        << "";
    QTest::newRow("replace CR LF pairs only")
        << "string s=\"a\"+\"\\r\\n\"+\"b\"+\"\\r\"\nprintf(strreplace(s,\"\\r\\n\",\"/\"))"
        << "a/b\r"
        << "";
    QTest::newRow("replace carriage returns") << "string s=\"a\"+\"\\r\"+\"b\"\nprintf(strreplace(s,\"\\r\",\"-\"))"
                                              << "a-b"
                                              << "";
    QTest::newRow("backslash text other than a line-break word")
        << "string s=\"xab\\ny\"\nprintf(strreplace(s,\"ab\\n\",\"Z\"))"
        << "xZy"
        << "";
    QTest::newRow("replacement is inserted as written") << "printf(strreplace(\"a.b\",\".\",\"\\t\"))"
                                                        << "a\\tb"
                                                        << "";
    QTest::newRow("plain replacement is case-sensitive") << "printf(strreplace(\"aAa\",\"a\",\"b\"))"
                                                         << "bAb"
                                                         << "";
    QTest::newRow("regular expression") << "printf(strreplace(\"a1b22c\",\"[0-9]+\",\"#\",\"reg\"))"
                                        << "a#b#c"
                                        << "";
    QTest::newRow("regular expression captures")
        << "printf(strreplace(\"2026-12-13\",\"(\\d+)-(\\d+)-(\\d+)\",\"\\3.\\2.\\1\",\"reg\"))"
        << "13.12.2026"
        << "";
    QTest::newRow("other mode is plain") << "printf(strreplace(\"x[0-9]+y1\",\"[0-9]+\",\"#\",\"REG\"))"
                                         << "x#y1"
                                         << "";
    QTest::newRow("strreplace with two arguments") << "printf(strreplace(\"a\",\"b\"))"
                                                   << "strreplace(\"a\",\"b\")"
                                                   << "第1行有误：strreplace(\"a\",\"b\") strreplace需3-4个参数";

    // strtrim, strtolower, strtoupper
    QTest::newRow("trim blanks, tabs and line breaks")
        << "string s=\" \"+\"\\n\"+\"\\t a b \"+\"\\r\\n\"\nprintf(strtrim(s))"
        << "\\t a b"
        << "";
    QTest::newRow("case folding") << "printf(strtolower(\"AbC\"))\nprintf(strtoupper(\"AbC\"))"
                                  << "abc|ABC"
                                  << "";
    QTest::newRow("strtolower has no integer form") << "int v=strtolower(\"A1\")\nprintf(v)"
                                                    << "0"
                                                    << "";

    // strmid
    QTest::newRow("strmid to the end") << "printf(strmid(\"abcdef\",2))"
                                       << "cdef"
                                       << "";
    QTest::newRow("strmid with count") << "printf(strmid(\"abcdef\",2,2))"
                                       << "cd"
                                       << "";
    QTest::newRow("strmid beyond the end") << "string s=strmid(\"abcdef\",10)\nprintf(\"[\"+s+\"]\")"
                                           << "[]"
                                           << "";
    QTest::newRow("strmid with integer expressions") << "int a=1\nprintf(strmid(\"abcdef\",a+1,a*3))"
                                                     << "cde"
                                                     << "";
    QTest::newRow("strmid with one argument") << "printf(strmid(\"abc\"))"
                                              << "strmid(\"abc\")"
                                              << "第1行有误：strmid(\"abc\") strmid需2-3个参数";

    // strlen, strindexof
    QTest::newRow("strlen") << "string e=\"\"\nint a=strlen(e)\nint b=strlen(\"中文字\")\nint c=strlen(\"a,b\")\n"
                               "printf(a)\nprintf(b)\nprintf(c)"
                            << "0|3|3"
                            << "";
    QTest::newRow("strlen has no string form") << "printf(strlen(\"abc\"))"
                                               << "strlen(\"abc\")"
                                               << "第1行有误：strlen(\"abc\") string参数不正确";
    QTest::newRow("strindexof from a position")
        << "int a=strindexof(\"hello\",\"l\",0)\nint b=strindexof(\"hello\",\"l\",3)\nint "
           "c=strindexof(\"hello\",\"l\",4)\n"
           "int d=strindexof(\"hello\",\"l\",-2)\nprintf(a)\nprintf(b)\nprintf(c)\nprintf(d)"
        << "2|3|-1|3"
        << "";
    // The first argument is read before the second steps the variable: the text searched is the old one.
    QTest::newRow("arguments taken in order while one changes a variable")
        << "string s=\"ab\"\nint i=strindexof(s,s++,0)\nstring r=strreplace(s,s--,\"x\")\n"
           "printf(i)\nprintf(s)\nprintf(r)"
        << "1|a|b"
        << "";
    QTest::newRow("strindexof with a regular expression")
        << "int a=strindexof(\"ab12cd3\",\"[0-9]\",4,\"reg\")\nprintf(a)"
        << "6"
        << "";
    QTest::newRow("strindexof with another mode")
        << "int a=strindexof(\"ab\",\"b\",0,\"REG\")\nprintf(a)"
        << ""
        << "第1行有误：strindexof(\"ab\",\"b\",0,\"REG\") strindexof第4个参数应为\"reg\"";
    QTest::newRow("strindexof with two arguments") << "int a=strindexof(\"ab\",\"b\")"
                                                   << ""
                                                   << "第1行有误：strindexof(\"ab\",\"b\") strindexof需3-4个参数";

    // lists
    QTest::newRow("strlistat and strlistlen")
        << "strlist l=NULL\nstrlistappend(l,\"x\")\nstrlistappend(l,\"y\")\nint n=strlistlen(l)\nprintf(n)\n"
           "printf(strlistat(l,1))\nint i=0\nprintf(strlistat(l,i))"
        << "2|y|x"
        << "";
    QTest::newRow("strlistlen of an undefined list") << "int n=strlistlen(nothing)\nprintf(n)"
                                                     << "0"
                                                     << "";
    QTest::newRow("strlistat at the size") << "strlist l=NULL\nstrlistappend(l,\"x\")\nprintf(strlistat(l,1))"
                                           << "strlistat(l,1)"
                                           << "第3行有误： strlistat参数2有误,需大于等于零,小于list数量1";
    // strlistat is not passed on whole by the string evaluator: a "-" in its arguments would cut it apart.
    QTest::newRow("strlistat below zero") << "strlist l=NULL\nint i=-1\nprintf(strlistat(l,i))"
                                          << "strlistat(l,i)"
                                          << "第3行有误： strlistat参数2有误,需大于等于零,小于list数量0";
    QTest::newRow("strlistat of an undefined list") << "printf(strlistat(nothing,0))"
                                                    << "strlistat(nothing,0)"
                                                    << "第1行有误：nothing strlist未定义";
    QTest::newRow("strlistat with one argument is its own text") << "printf(strlistat(l))"
                                                                 << "strlistat(l)"
                                                                 << "";
}

void StringFunctions::scripts() {
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    QCOMPARE(result.printed, printed.isEmpty() ? QStringList() : printed.split('|'));
    QCOMPARE(result.errors, error.isEmpty() ? QStringList() : QStringList{error});
}

// A plain replacement keeps the places of a few thousand matches and counts more than that first: both ways
// give what QString::replace gives.
void StringFunctions::plainReplacementOfManyMatches_data() {
    QTest::addColumn<int>("matches");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("as many as are kept") << 4095;
    QTest::newRow("more") << 4096;
    QTest::newRow("many more") << 20000;
}

void StringFunctions::plainReplacementOfManyMatches() {
    QFETCH(int, matches);
    const QString text = QStringLiteral("<") + QString(QStringLiteral("ab.")).repeated(matches) + QStringLiteral(">");
    for (const QString& with : {QString(), QStringLiteral("x"), QStringLiteral("wider")})
        QCOMPARE(ReplaceText(text, QStringLiteral("ab"), with, false),
                 QString(text).replace(QStringLiteral("ab"), with));
}

// No GUI application is created, so these tests run without a display.
QTEST_GUILESS_MAIN(StringFunctions)
#include "tst_stringfunctions.moc"
