// The spreadsheet example and the user guide's spreadsheet section, run as users run them: the example
// fills, colours and saves a table; the guide shows that example and reads the saved file back, and what
// its comments say each printf prints is what it prints. With the Windows program named (support/programrun.h)
// they run through Rendavoxil.exe under wine against the spreadsheet stand-in, whose saved file is plain text.
#include "builtins/excel/automationobject.h"
#include "support/scriptprocess.h"
#include "support/standinfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString textOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The code blocks of the guide's section whose heading starts with heading.
QStringList codeBlocks(const QString& guide, const QString& heading) {
    const int start = guide.indexOf("\n## " + heading);
    if (start < 0) return {};
    const int end = guide.indexOf("\n## ", start + 1);
    const QString section = guide.mid(start, end < 0 ? -1 : end - start);
    QStringList blocks;
    static const QRegularExpression block("```\\n(.*?)```", QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(section); it.hasNext();)
        blocks.append(it.next().captured(1));
    return blocks;
}

} // namespace

class SpreadsheetScripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exampleFillsColoursAndSavesATable();
    void guideShowsTheExampleAndReadsItsFile();

private:
    QTemporaryDir dir_;
    QString example_ = textOf(RENDAVOXIL_SOURCE_DIR "/examples/spreadsheet.rvx");
    QStringList guideBlocks_ = codeBlocks(textOf(RENDAVOXIL_SOURCE_DIR "/resources/learn/user-guide.md"), "电子表格");
    const bool windows_ = WindowsProgram().used();
};

void SpreadsheetScripts::initTestCase() {
    if (!windows_ && !AutomationServerBuilt()) QSKIP("built without the spreadsheet server");
    QVERIFY(dir_.isValid());
    QVERIFY(!example_.isEmpty());
    QCOMPARE(guideBlocks_.size(), 2);
}

void SpreadsheetScripts::exampleFillsColoursAndSavesATable() {
    const ConsoleResult result = ScriptProcess(dir_.path(), example_).finish();
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QStringLiteral("数量合计：42\n表格行数：4\n已保存 rvx-table.xlsx\n"));
    if (windows_) {
        // The header filled with 255,200,0, kept as the spreadsheet keeps colours (0xBBGGRR: 0x00C8FF), and bold.
        const StandinWorkbook book = ReadStandinWorkbook(dir_.filePath("rvx-table.xlsx"));
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("水果")});
        const QMap<QString, StandinCell> cells = book.cells.value(QStringLiteral("水果"));
        QCOMPARE(cells.value("B1").value, QStringLiteral("数量"));
        QCOMPARE(cells.value("B1").interior, 0x00C8FFL);
        QVERIFY(cells.value("B1").bold);
        QCOMPARE(cells.value("B4").kind, QStringLiteral("formula"));
        QCOMPARE(cells.value("B4").value, QStringLiteral("=SUM(B2:B3)"));
        QCOMPARE(cells.value("C2").value, QStringLiteral("3.5"));
        return;
    }

    // The saved table, reopened: its header filled (255,200,0 reads 0x00C8FF as Excel's 0xBBGGRR) and bold.
    const std::shared_ptr<AutomationServer> server = CreateAutomationServer(true);
    server->setWait(BoundedWait);
    AutomationObject application;
    QVERIFY(application.setControl(*server, "Excel.Application"));
    const AutomationObject sheet =
        application.querySubObject("WorkBooks")
            .querySubObject("Open(const QString&,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)",
                            {dir_.filePath("rvx-table.xlsx")})
            .querySubObject("Sheets")
            .querySubObject("Item(int)", {1});
    QCOMPARE(sheet.property("Name").toString(), QStringLiteral("水果"));
    const AutomationObject header = sheet.querySubObject("Range(conts QVariant&)", {"B1"});
    QCOMPARE(header.property("Value").toString(), QStringLiteral("数量"));
    QCOMPARE(header.querySubObject("Interior").property("Color").toInt(), 0x00C8FF);
    QCOMPARE(header.querySubObject("Font").property("Bold"), QVariant(true));
    const AutomationObject total = sheet.querySubObject("Cells(int,int)", {4, 2});
    QCOMPARE(total.property("Formula").toString(), QStringLiteral("=SUM(B2:B3)"));
    QCOMPARE(sheet.querySubObject("Cells(int,int)", {2, 3}).property("Value").toString(), QStringLiteral("3.5"));
    server->end();
}

void SpreadsheetScripts::guideShowsTheExampleAndReadsItsFile() {
    // The guide's first block is the example without its heading comment.
    QString exampleCode;
    for (const QString& line : example_.split('\n'))
        if (!line.startsWith("//")) exampleCode += line + '\n';
    QCOMPARE(guideBlocks_[0].trimmed(), exampleCode.trimmed());

    const QString folder = dir_.filePath("guide");
    QCOMPARE(ScriptProcess(folder, guideBlocks_[0]).finish().exitCode, 0);
    QStringList expected;
    static const QRegularExpression printed(R"(^printf\(.*\)\s*//\s*(.*)$)");
    for (const QString& line : guideBlocks_[1].split('\n')) {
        const QRegularExpressionMatch m = printed.match(line.trimmed());
        if (m.hasMatch()) expected.append(m.captured(1));
    }
    QVERIFY(!expected.isEmpty());
    const ConsoleResult read = ScriptProcess(folder, guideBlocks_[1]).finish();
    QCOMPARE(read.err, QString());
    QCOMPARE(read.out, expected.join('\n') + '\n');
}

QTEST_GUILESS_MAIN(SpreadsheetScripts)
#include "tst_spreadsheetscripts.moc"
