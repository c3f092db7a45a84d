// date and the special variables read in the term chains: the format's replacement order, the format
// argument's forms and their errors, the numeric contexts, and the variables' values in each context.
#include "builtins/text/dates.h"
#include "support/scriptharness.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// Three ways to the same code: replacementOrder calls FormatDate with a fixed moment, most other
// tests run scripts against the harness, and pointerWithoutDesktop starts the real program, since
// the harness brings a desktop of its own.
class Dates : public QObject {
    Q_OBJECT
private slots:
    void replacementOrder_data();
    void replacementOrder();
    void scripts_data();
    void scripts();
    void currentDateInEveryContext();
    void pointerWithoutDesktop();
    void csvResultAfterASearch();
};

void Dates::replacementOrder_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // The day name is asked from Qt instead of being written out, so the row does not fix its
    // language. The date must be the one replacementOrder formats.
    const QString day = QDateTime(QDate(2020, 5, 6), QTime(14, 3, 9)).toString(QStringLiteral("ddd"));
    QTest::newRow("full") << "yyyy-MM-dd hh:mm:ss"
                          << "2020-05-06 14:03:09";
    QTest::newRow("digits only") << "yyyyMMdd"
                                 << "20200506";
    // A placeholder needs its full length, so lone letters pass through as ordinary text.
    QTest::newRow("single letters stay") << "y M d h m s"
                                         << "y M d h m s";
    // "mm" is the minutes, 03, and not the month 05. "YYYY" and "DD" are no placeholders and stay.
    QTest::newRow("case matters") << "YYYY-mm-DD"
                                  << "YYYY-03-DD";
    // The first letters of a run form the placeholder and the surplus stays: "yyyyy" gives 2020
    // and "y", "MMM" gives 05 and "M", "hhh" gives 14 and "h".
    QTest::newRow("repeated letters, left to right") << "yyyyy MMM hhh"
                                                     << "2020y 05M 14h";
    // "ddd" has to be taken before "dd"; the other way round it would become "06d".
    QTest::newRow("day name before day") << "ddd, dd" << day + ", 06";
    QTest::newRow("other text kept") << "第 dd 天 [ss]"
                                     << "第 06 天 [09]";
    QTest::newRow("empty") << ""
                           << "";
}

void Dates::replacementOrder() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(FormatDate(format, QDateTime(QDate(2020, 5, 6), QTime(14, 3, 9))), text);
}

// Each script's printf lines ("|" between them) and the line error it ends with.
void Dates::scripts_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");
    // The scripts read the real clock, so the expected texts are built from the current year.
    const QString year = QString::number(QDate::currentDate().year());

    QTest::newRow("format from a string variable") << "string f = \"[yyyy]\"\nprintf(date(f))"
                                                   << "[" + year + "]"
                                                   << "";
    // A text such as "2020-05" is not an integer as a whole. It becomes 0, not 2020, and no error
    // is raised.
    QTest::newRow("separators in an integer context") << "int n = date(\"yyyy-MM\")\nprintf(n)"
                                                      << "0"
                                                      << "";
    // With a year of 2020 the text is "2020.5", which reads as a number and prints the same way.
    QTest::newRow("separators in a floating-point context") << "double n = date(\"yyyy.5\")\nprintf(n)" << year + ".5"
                                                            << "";
    QTest::newRow("unquoted word in a string context")
        << "printf(date(yyyy))" << year << "第1行有误：date(yyyy) date参数不正确str";
    QTest::newRow("unquoted word in an integer context") << "int n = date(yyyy)\nprintf(n)"
                                                         << ""
                                                         << "第1行有误：date(yyyy) date参数不正确int";
    // An integer variable is not looked up as a format. Its name "f" serves as the text and,
    // having no placeholder, is printed unchanged.
    QTest::newRow("integer variable is no format") << "int f = 3\nprintf(date(f))"
                                                   << "f"
                                                   << "第2行有误：date(f) date参数不正确str";

    // The value is the number of the statement being run, from 1: the first prints 1, the second
    // computes 2 * 10 = 20, and the fourth 4 / 2 = 2.
    QTest::newRow("statement number in every context")
        << "printf(var_icnt)\nint n = var_icnt * 10\nprintf(n)\ndouble d = var_icnt / 2\nprintf(d)"
        << "1|20|2"
        << "";
    QTest::newRow("no input yet") << "printf(\"[\" + var_input + \"]\")"
                                  << "[]"
                                  << "";
    QTest::newRow("no CSV result yet") << "printf(\"[\" + var_csvresult + \"]\")"
                                       << "[]"
                                       << "";
    // Without an integer form these fall to the chain's last step: 0, without a message.
    QTest::newRow("text-only variables in an integer context")
        << "int a = var_input + var_mouse + var_csvresult\nprintf(a)"
        << "0"
        << "";
    QTest::newRow("pointer at the top-left corner") << "printf(var_mouse)\nint x = var_mousex\nprintf(x)"
                                                    << "0,0|0"
                                                    << "";
}

void Dates::scripts() {
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    // Joined before comparing, so an empty expectation stands for a script that printed nothing.
    QCOMPARE(result.printed.join('|'), printed);
    QCOMPARE(result.errors, error.isEmpty() ? QStringList() : QStringList{error});
}

void Dates::currentDateInEveryContext() {
    ScriptHarness harness;
    for (int attempt = 0; attempt < 2; ++attempt) { // a second try when the day changed meanwhile
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const ScriptResult result =
            harness.run(QStringLiteral("printf(date(\"yyyyMMdd\"))\nint n = date(\"yyyyMMdd\")\n"
                                       "int m = n + 1\nprintf(m)\n"
                                       "double d = date(\"yyyyMMdd\")\nprintf(d)"));
        // The day is read before and after the run. If it changed in between, the script may have
        // seen either one, and the result is not compared.
        if (QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) != today) continue;
        QCOMPARE(result.errors, QStringList());
        // An eight-digit date fits an integer, so adding 1 is exact. A double prints with six
        // significant digits: 20200506 becomes 2.02005e+07.
        QCOMPARE(result.printed,
                 (QStringList{today, QString::number(today.toInt() + 1), QString::number(today.toDouble(), 'g', 6)}));
        return;
    }
}

// Without a desktop to ask, the pointer variables are a line error, not a silent 0,0.
void Dates::pointerWithoutDesktop() {
    QTemporaryDir home;
    const QString script = WriteFile(home.path(), QStringLiteral("pointer.rvx"), "printf(\"a\")\nprintf(var_mouse)\n");
    ProgramOptions options;
    options.arguments = QStringList{QStringLiteral("--console"), script};
    options.environment.insert(QStringLiteral("RENDAVOXIL_HOME"), home.path());
    // Empty values stand in for the tester's own settings, so the program finds no display to
    // connect to even when the tests run on a desktop.
    options.environment.insert(QStringLiteral("DISPLAY"), QString());
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    const ConsoleResult result = RunProgram(options, 30000);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, script + QStringLiteral(":2: 第2行有误：var_mouse 无法连接到图形桌面(X 服务器)\n"));
}

void Dates::csvResultAfterASearch() {
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("t.csv"));
    ScriptHarness harness;
    // The search runs in an integer context and its count is not printed. It must fill the result
    // all the same, and var_csvresult then gives the found record whole, not one field.
    const ScriptResult result = harness.run(QStringLiteral("csvadd(\"%1\",\"a,1\")\ncsvadd(\"%1\",\"b,2\")\n"
                                                           "int n = csvsearch(\"%1\",2,\"2\")\nprintf(var_csvresult)")
                                                .arg(table));
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(result.printed, QStringList{QStringLiteral("b,2")});
}

QTEST_GUILESS_MAIN(Dates)
#include "tst_dates.moc"
