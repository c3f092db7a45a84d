// The window's helpers on a real X server: the inspector's reading of a known window, pictures cut from the
// frozen screen (saved pixels and inserted line), glyphs trained from it as getbmpchar stores them, and the
// user guide's pictures of the three helpers.
#include "builtins/screen/glyphlibrary.h"
#include "exec/preparation.h"
#include "platform/fake/fakeplatform.h"
#include "shell/captureoverlay.h"
#include "shell/chineseinterface.h"
#include "shell/desktophelpers.h"
#include "shell/glyphtraining.h"
#include "shell/inspector.h"
#include "shell/systemtray.h"
#include "support/platformimage.h"
#include "support/privatedesktop.h"
#include "support/scriptharness.h"
#include "support/targetwindow.h"
#include "support/windowsearch.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// A 240x160 screen whose every pixel differs from its neighbours, so that a shifted cut shows.
QImage patternScreen() {
    QImage screen(240, 160, QImage::Format_RGB32);
    // Red holds x and green holds y, which fit in a byte at this size, so a pixel tells its own
    // position. At (10, 20) the colour is (10, 20, 74), since 70 + 260 = 330 and 330 % 256 = 74.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) % 256));
    return screen;
}

// Three block letters, seven rows high, black on white at (20, 30).
QImage textScreen() {
    // The letters take columns 0-4, 7-11 and 14-18, with two blank columns between neighbours by
    // which they can be told apart. On the screen the ink covers x 20 to 38 and y 30 to 36, inside
    // the rectangle (15, 25)-(45, 42) that the glyph tests cut.
    const QStringList rows{"#####..####....####", "#...#..#...#..#....", "#...#..####...#....", "#####..#...#..#....",
                           "#...#..#...#..#....", "#...#..#...#..#....", "#...#..####....####"};
    QImage screen(120, 80, QImage::Format_RGB32);
    screen.fill(Qt::white);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') screen.setPixel(20 + x, 30 + y, qRgb(0, 0, 0));
    return screen;
}

// Sends the events straight to the overlay, so neither the real pointer nor the window manager
// takes part. Points are in the overlay's coordinates and serve as global ones too. The press
// carries no modifiers; the move and the release do, as when a key is pressed during the drag. The
// overlay must live until the release is sent.
void drag(QWidget* overlay, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(overlay, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(overlay, &release);
}

// The helpers on a bare host window (hidden, so that a capture freezes the screen at once).
struct HelperHost {
    explicit HelperHost(platform::Platform& desktop)
        : row(new QHBoxLayout(&host)), helpers(desktop, editor, *row, nullptr, &host) {}
    // The order of these members matters: the layout is built on the host widget, and the helpers
    // take the editor, the layout and the host, so they come last and are destroyed first. The
    // layout is a child of the host, which deletes it.
    QWidget host;
    QHBoxLayout* row;
    QTextEdit editor;
    DesktopHelpers helpers;
};

// Fails the test when the tool cannot start or runs longer than 10 s; its exit code is not looked
// at. QVERIFY returns from this function alone, so a caller carries on after a failure here.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(process.waitForFinished(10000));
}

} // namespace

// The helpers get their screen and input from three kinds of desktop. The inspector reads the real
// X server through createPlatform(), the recorder is fed made-up events through FilesDesktop, and
// capture and glyph training freeze a drawn image held by FakePlatform, so that their results can
// be compared pixel by pixel or byte by byte. The guide pictures use all three.
class HelpersOnX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        PrepareChineseInterface(*qApp);
        // The glyph test opens no window that would make this folder, so it is made here, before
        // its getbmpchar statement stores files.
        QDir().mkpath(home_.path() + "/BmpLibrary");
    }
    // QtTest calls this before each test function and each data row, so a test that follows a
    // window test works in the shared home again.
    void init() { UseProgramDirectory(home_.path()); } // a window test takes a home of its own

    // Feeds one click outside the program's windows and one on its own window, then stops with the
    // button. The editor must hold the first click alone. The recording is started from the tray
    // and stopped from the window, so the test also shows that both entries change their text
    // together.
    void windowRecordsWithoutItsOwnInput() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        DesktopHelpers* helpers = window->helpers();
        // The entry is looked up before the recording starts, because its text is the key and
        // changes to 停止录制 once it runs. The pointer stays good after the change.
        QAction* trayEntry = nullptr;
        for (QAction* action : window->tray()->menu()->actions())
            if (action->text() == QStringLiteral("录制键鼠")) trayEntry = action;
        QVERIFY(trayEntry);
        trayEntry->trigger();
        QCOMPARE(helpers->recordButton()->text(), QStringLiteral("停止录制"));
        QCOMPARE(trayEntry->text(), QStringLiteral("停止录制"));

        using Kind = platform::InputEvent::Kind;
        auto click = [](Kind kind, QPoint at, int time) {
            platform::InputEvent event;
            event.kind = kind;
            event.x = at.x();
            event.y = at.y();
            event.timeMs = time;
            return event;
        };
        // The window manager may still place the window: take its centre once the desktop shows the window there.
        QPoint inside;
        // Works out the centre afresh at each try, since the window may have moved. widgetAt() may
        // return a child such as the editor, so its top-level window is compared.
        const auto windowAtCentre = [&] {
            inside = window->mapToGlobal(window->rect().center());
            QWidget* atCentre = QApplication::widgetAt(inside);
            return atCentre && atCentre->window() == window.get();
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowAtCentre(), 10000);
        // A point on none of the program's windows: beside the frame is not safe while the window manager may
        // still resize it, so the first screen corner that holds none of them.
        const QRect screen = QApplication::primaryScreen()->geometry();
        // The negative point means that no free corner was found, which the check after the loop
        // catches. On a 1920x1080 screen the first candidate is (1909, 1069), as bottomRight() is
        // the last pixel, (1919, 1079).
        QPoint outside(-1, -1);
        for (const QPoint corner : {screen.bottomRight() - QPoint(10, 10), screen.bottomLeft() + QPoint(10, -10),
                                    screen.topRight() + QPoint(-10, 40), screen.topLeft() + QPoint(10, 40)}) {
            if (!QApplication::widgetAt(corner)) {
                outside = corner;
                break;
            }
        }
        QVERIFY(outside.x() >= 0);
        // True here means that the recorder took the input; the same call returns false at the end
        // of the test, after the recording has stopped. The clicks lie at 0-20 ms and 100-120 ms.
        QVERIFY(desktop.feedInput({click(Kind::ButtonDown, outside, 0), click(Kind::ButtonUp, outside, 20),
                                   click(Kind::ButtonDown, inside, 100), click(Kind::ButtonUp, inside, 120)}));
        // The recorded lines go in at the caret, so it is put at the end before the recording is
        // stopped.
        window->editor()->moveCursor(QTextCursor::End);
        QTest::mouseClick(helpers->recordButton(), Qt::LeftButton); // its own click is not recorded either
        QCOMPARE(helpers->recordButton()->text(), QStringLiteral("录制键鼠"));
        QCOMPARE(window->editor()->toPlainText(),
                 QStringLiteral("mouse(%1,%2)\nmouse(\"leftclick\")").arg(outside.x()).arg(outside.y()));
        QVERIFY(!desktop.feedInput({click(Kind::ButtonDown, outside, 0)})); // stopped at the desktop too
    }

    // Points the real mouse at a window of known place, title and colour and compares what the
    // panel reads. With the client area at (600, 300) the pointer goes to (650, 340), the client
    // position is (50, 40) and the copied line is mouse(650,340).
    void inspectorReadsAKnownWindow() {
        std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
        QWidget known;
        known.setWindowTitle(QStringLiteral("inspected window"));
        known.setAutoFillBackground(true);
        known.setPalette(QPalette(QColor(200, 30, 90)));
        known.setGeometry(600, 300, 300, 200);
        known.show();
        QVERIFY(QTest::qWaitForWindowExposed(&known, 20000));

        InspectorPanel panel(*desktop);
        panel.show();
        // A busy window manager may still place or paint the window: point at it until it reads as painted.
        QPoint origin;
        // Holds the last position sent to the mouse. The impossible start value makes the first
        // try move the pointer; later tries move it again if the window has moved.
        QPoint pointed(-1, -1);
        const auto pointAtKnown = [&] {
            origin = known.mapToGlobal(QPoint(0, 0));
            if (pointed != origin + QPoint(50, 40)) { // --sync waits for a move that would not come
                pointed = origin + QPoint(50, 40);
                xdotool({"mousemove", "--sync", QString::number(pointed.x()), QString::number(pointed.y())});
            }
            panel.refresh();
            // Red 200 shows that the window is painted under the pointer, and the x value that the
            // reading belongs to the window's present place. Checking one alone could accept a
            // reading from before a move.
            return panel.reading().red == 200 && panel.reading().x == origin.x() + 50;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pointAtKnown(), 10000);
        const PointerReading& reading = panel.reading();
        QCOMPARE(QPoint(reading.x, reading.y), origin + QPoint(50, 40));
        QVERIFY(reading.hasWindow);
        // Counted from the client area's corner, not from the frame's: mapToGlobal(0, 0) gave the
        // origin, so a title bar does not shift the expected values.
        QCOMPARE(QPoint(reading.clientX, reading.clientY), QPoint(50, 40));
        QCOMPARE(reading.title, QStringLiteral("inspected window"));
        QVERIFY(!reading.windowClass.isEmpty());
        QCOMPARE(QList<int>({reading.red, reading.green, reading.blue}), QList<int>({200, 30, 90}));
        QVERIFY(!panel.geometry().contains(QPoint(reading.x, reading.y))); // it never hides what it reads
        QVERIFY(panel.findChild<QLabel*>("lb_InspectorColour")->text().contains("200,30,90   绿色分量: 30"));

        // What the copied statement names is what showwindow finds.
        panel.copy(true);
        const QString statement = QGuiApplication::clipboard()->text();
        QCOMPARE(statement, ShowWindowStatement(reading));
        platform::WindowId found = 0;
        QVERIFY(desktop->windows().findWindow(reading.windowClass.toStdString(), found).ok() && found != 0);
        panel.copy(false);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("mouse(%1,%2)").arg(origin.x() + 50).arg(origin.y() + 40));

        // This needs a screen larger than 1900x1060 with no window at that point. Near the corner
        // there is little room beside the pointer, which is why the panel's own place is checked
        // again below.
        xdotool({"mousemove", "--sync", "1900", "1060"}); // the bare desktop, at the screen's corner
        panel.refresh();
        QVERIFY(!panel.reading().hasWindow);
        QCOMPARE(ShowWindowStatement(panel.reading()), QString());
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(panel.geometry()));
    }

    // The copied line names the window exactly when the language can carry its name between quotes (its
    // literals have no escapes); otherwise nothing is copied, and the reason is given.
    void showWindowLineCarriesOnlyWhatTheLanguageCan_data() {
        // A class that is not empty goes into the line and the title then plays no part. That is
        // why the first row is copied although its title holds a quote. The last column is a piece
        // of the reason expected in the refusal.
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refusedFor"); // empty: copied
        QTest::newRow("plain class") << "Notepad"
                                     << "x\"y"
                                     << "";
        // Inside quotes these signs are plain text, so refusing them would be too strict. The test
        // checks that the line still comes through as one statement.
        QTest::newRow("semicolon, comment, brackets and comma inside the quotes") << "a;b//c (1), d"
                                                                                  << ""
                                                                                  << "";
        QTest::newRow("by title when there is no class") << ""
                                                         << "Untitled - 记事本"
                                                         << "";
        // Put between quotes unchanged, this name would close the literal after x and leave
        // cmd("touch pwned") as a statement of its own, with the rest behind a comment marker.
        QTest::newRow("a quote would end the literal") << "x\");cmd(\"touch pwned\");//"
                                                       << ""
                                                       << "双引号";
        QTest::newRow("a title with a quote") << ""
                                              << "say \"hi\""
                                              << "双引号";
        QTest::newRow("line feed") << "a\nb"
                                   << ""
                                   << "换行";
        QTest::newRow("carriage return") << "a\rb"
                                         << ""
                                         << "换行";
        // A QTextEdit turns this character into a new paragraph, which toPlainText() gives back as
        // a line feed, so it would split the line just as "\n" does.
        QTest::newRow("paragraph separator") << QString("a") + QChar(QChar::ParagraphSeparator) + "b"
                                             << ""
                                             << "换行";
        QTest::newRow("block comment") << "a/*b"
                                       << ""
                                       << "/*";
        // Harmless-looking between ordinary lines, this mark would end a block comment into which
        // the line is pasted, and the rest of the line would become script.
        QTest::newRow("block comment end") << "a*/b"
                                           << ""
                                           << "*/";
        QTest::newRow("comment marker") << "a#:b"
                                        << ""
                                        << "#:";
        QTest::newRow("full-width comment marker") << "a#：b"
                                                   << ""
                                                   << "#：";
        QTest::newRow("alternative block comment") << "#[a"
                                                   << ""
                                                   << "#[";
        // Meant for the refresh path, where insertions are expanded even though this one stands
        // between quotes; the survival check below runs that path too.
        QTest::newRow("insertion on refresh") << "a #insert b"
                                              << ""
                                              << "#insert";
    }
    void showWindowLineCarriesOnlyWhatTheLanguageCan() {
        QFETCH(QString, windowClass);
        QFETCH(QString, title);
        QFETCH(QString, refusedFor);
        PointerReading reading;
        reading.hasWindow = true;
        reading.windowClass = windowClass;
        reading.title = title;
        QString refusal;
        const QString line = ShowWindowStatement(reading, &refusal);
        const QString name = windowClass.isEmpty() ? title : windowClass;
        // Pasted into the editor among other lines, the line must stay one statement of its own, whichever way the
        // script is prepared (a refresh also expands insertions), and inside a block comment it must stay comment.
        const auto survivesPreparation = [](const QString& line) {
            // Goes through a real QTextEdit instead of joining strings, so that line breaks and
            // separators in the name change as they do on pasting. The caret follows what is
            // inserted, so the last text lands behind the line.
            const auto pasted = [&line](const QString& before, const QString& after) {
                QTextEdit editor;
                editor.setPlainText(before);
                editor.moveCursor(QTextCursor::End);
                editor.insertPlainText(line);
                editor.insertPlainText(after);
                return editor.toPlainText();
            };
            const QString script = pasted("printf(1)\n", "\nprintf(2)");
            const QStringList statements{"printf(1)", line, "printf(2)"};
            // Takes the place of the lookup for inserted text and reports success with a fixed
            // word. If the line sets off an insertion, that word appears among the statements and
            // the comparison fails.
            const auto inserted = [](const QString&, QString& text) {
                text = "inserted";
                return true;
            };
            return StatementTexts(PrepareInstructions(script)) == statements &&
                   StatementTexts(PrepareRefreshInstructions(script, inserted)) == statements &&
                   StatementTexts(PrepareInstructions(pasted("/* left out:\n", "\n*/\nprintf(2)"))) ==
                       QStringList{"printf(2)"};
        };
        if (!refusedFor.isEmpty()) {
            QCOMPARE(line, QString());
            QVERIFY2(refusal.contains(refusedFor), qPrintable(refusal));
            // The reason must also say which name is at fault: the title when the class is empty,
            // otherwise the class.
            QVERIFY(refusal.contains(windowClass.isEmpty() ? "标题" : "类名"));
            // Nothing is refused that the language could carry: a quote ends a literal, which has no escapes, and
            // everything else breaks the line as it is prepared.
            if (refusedFor != "双引号") QVERIFY(!survivesPreparation("showwindow(\"" + name + "\")"));
            return;
        }
        QCOMPARE(line, "showwindow(\"" + name + "\")");
        QCOMPARE(refusal, QString());
        QVERIFY(survivesPreparation(line));
    }

    // Over a real window of another program whose class is made to close the quote and run a command.
    void inspectorCopiesNoCodeFromAnotherWindow() {
        std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
        TargetWindow target(QStringLiteral("hostile window"));
        QVERIFY(target.start());
        // The anchors keep out windows whose titles merely contain these words. value(0) gives an
        // empty string when the search finds nothing, which the next check reports.
        const QString id = SearchWindows({"--name", "^hostile window$"}).value(0);
        QVERIFY(!id.isEmpty());
        xdotool({"set_window", "--class", "x\");cmd(\"touch pwned\");//", id});
        InspectorPanel panel(*desktop);
        panel.show();
        // A known text is put on the clipboard first, so that a refused copy can be told from one
        // that cleared or replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        xdotool({"mousemove", "--window", id, "40", "40"});
        // The class is changed from outside while the window is already up, so the panel is
        // refreshed until it reads both the right title and the new class. Copying sooner could
        // use the old class, which need not be refused.
        const auto pointAtTarget = [&] {
            panel.refresh();
            return panel.reading().title == QStringLiteral("hostile window") &&
                   panel.reading().windowClass.startsWith(QStringLiteral("x\")"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(pointAtTarget(), 10000);
        panel.copy(true);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        auto* notice = panel.findChild<QLabel*>("lb_InspectorNotice");
        QVERIFY(notice && !notice->isHidden());
        QVERIFY2(notice->text().contains("双引号"), qPrintable(notice->text()));
        panel.copy(false); // the mouse line is still copied, and the notice goes
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("mouse("));
        QVERIFY(notice->isHidden());
    }

    void capturedPictureIsTheGrabbedRectangle_data() {
        // In the expected line %1 stands for the path of the chosen file. An empty line means that
        // the picture is saved but the editor stays as it was.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain drag inserts recognise") << "cut.png" << int(Qt::NoModifier) << "recognise(\"%1\")";
        QTest::newRow("with Ctrl the corners, in any drag direction")
            << "cut.bmp" << int(Qt::ControlModifier) << "captrue(10,20,40,35,\"%1\")";
        QTest::newRow("a comma cannot stand in captrue's path") << "a,b.png" << int(Qt::ControlModifier) << "";
        QTest::newRow("no picture type gets .bmp")
            << "cut" << int(Qt::ShiftModifier) << "captrue(10,20,40,35,\"%1.bmp\")";
    }
    // The drag runs from the lower right corner to the upper left, so the corners have to be put
    // in order. Both ends belong to the cut: x 10 to 40 gives 31 columns and y 20 to 35 gives 16
    // rows.
    void capturedPictureIsTheGrabbedRectangle() {
        QFETCH(QString, file);
        QFETCH(int, modifiers);
        QFETCH(QString, line);
        platform::fake::FakePlatform desktop;
        const QImage screen = patternScreen();
        desktop.screen = PlatformImage(screen);
        HelperHost host(desktop);
        QTemporaryDir dir;
        QString suggested;
        host.helpers.setScriptFolder([&] { return dir.path(); });
        // Takes the place of the file dialog: it notes the path the helper proposes, whose folder
        // must be the script's, and answers with the name from the data row.
        host.helpers.setPicturePathChooser([&](const QString& path) {
            suggested = path;
            return dir.filePath(file);
        });
        host.editor.setPlainText("printf(\"before\")");
        host.editor.moveCursor(QTextCursor::End); // the caret, where the line goes
        host.helpers.startCapture(false);
        // The QPointer turns null when the overlay is deleted, so the wait below sees the end of
        // the capture without touching a dead object.
        QPointer<CaptureOverlay> overlay = host.helpers.captureOverlay();
        QVERIFY(overlay);
        drag(overlay, QPoint(40, 35), QPoint(10, 20), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!overlay);
        QCOMPARE(QFileInfo(suggested).absolutePath(), dir.path());

        // For the name "cut" the picture is looked for as cut.bmp, since the helper adds the type;
        // names with a type are used as they are.
        const QString saved = line.contains("%1.bmp") ? dir.filePath(file + ".bmp") : dir.filePath(file);
        const QImage picture(saved);
        QCOMPARE(picture.size(), QSize(31, 16));
        // Images of different formats do not compare equal, so the loaded file is brought to the
        // format of the pattern first. PNG and BMP keep the pixels exactly, which allows a full
        // comparison.
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), screen.copy(QRect(10, 20, 31, 16)));
        // The picture is kept either way; a line that would not run is not written.
        QCOMPARE(host.editor.toPlainText(),
                 "printf(\"before\")" + (line.isEmpty() ? QString() : "\n" + line.arg(dir.filePath(file))));
    }

    void captureCancelledWritesNothing() {
        platform::fake::FakePlatform desktop;
        desktop.screen = PlatformImage(patternScreen());
        HelperHost host(desktop);
        bool asked = false;
        // An empty path is what a cancelled choice would give, but Escape must end the capture
        // before any path is asked for; the flag tells the two cases apart.
        host.helpers.setPicturePathChooser([&](const QString&) {
            asked = true;
            return QString();
        });
        host.helpers.startCapture(false);
        QPointer<CaptureOverlay> overlay = host.helpers.captureOverlay();
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTRY_VERIFY(!overlay);
        QVERIFY(!asked);
        QCOMPARE(host.editor.toPlainText(), QString());
    }

    // Cuts the same rectangle once with the dialog and once with the getbmpchar statement and
    // compares the stored files byte by byte. Corners, threshold and characters must agree in both
    // halves, or the comparison means nothing.
    void trainedGlyphsAreThoseOfGetbmpchar() {
        platform::fake::FakePlatform desktop;
        desktop.screen = PlatformImage(textScreen());
        HelperHost host(desktop);
        host.helpers.startCapture(true);
        QPointer<CaptureOverlay> overlay = host.helpers.captureOverlay();
        drag(overlay, QPoint(15, 25), QPoint(45, 42), Qt::NoModifier);
        QTRY_VERIFY(host.helpers.glyphDialog());
        GlyphTrainingDialog* dialog = host.helpers.glyphDialog();
        QCOMPARE(dialog->folderEdit()->text(), QDir::toNativeSeparators(DefaultGlyphFolder()));
        // The picture holds pure black and white, so 128 lies well between ink (0) and paper (255)
        // and parts them cleanly.
        dialog->thresholdBox()->setValue(128);
        QCOMPARE(dialog->glyphs().size(), size_t(3)); // shown for confirmation before anything is stored
        dialog->charsEdit()->setText("ab");           // the third glyph is cut but not stored
        QTemporaryDir trained;
        // The dialog stores into a folder of its own, so its files do not mix with those that the
        // statement writes to the default folder under the same names.
        dialog->folderEdit()->setText(trained.path());
        dialog->accept();
        QCOMPARE(QDir(trained.path()).entryList(QDir::Files), (QStringList{"a.bmp", "b.bmp"}));

        // The same piece of screen through the statement.
        ScriptHarness harness;
        harness.desktop.screen = PlatformImage(textScreen());
        const ScriptResult result = harness.run("getbmpchar(15, 25, 45, 42, 1, 0, 128, \"ab\")");
        QVERIFY(result.errors.isEmpty());
        for (const QString& name : {"a.bmp", "b.bmp"}) {
            // The name is joined on without a slash, so DefaultGlyphFolder() has to end with one.
            QFile byDialog(trained.filePath(name)), byStatement(DefaultGlyphFolder() + name);
            QVERIFY(byDialog.open(QIODevice::ReadOnly) && byStatement.open(QIODevice::ReadOnly));
            QCOMPARE(byDialog.readAll(), byStatement.readAll());
        }
    }

    void trainerLeavesOutWhatItSaysItLeavesOut() {
        // "-" stands under a glyph that will not be stored; typed for a glyph, it leaves that glyph out.
        QTemporaryDir library;
        // A QRect made from two points includes both, so the cut is 31x18 pixels, like the drag in
        // the test above.
        GlyphTrainingDialog dialog(textScreen().copy(QRect(QPoint(15, 25), QPoint(45, 42))), library.path());
        dialog.thresholdBox()->setValue(128);
        QCOMPARE(dialog.glyphs().size(), size_t(3));
        // Three glyphs meet two characters: the first is left out by "-", the second is stored as
        // b, and the third has no character. The label must therefore speak of 3 cut, 2 typed and
        // 1 to be saved.
        dialog.charsEdit()->setText(QStringLiteral("-b"));
        QStringList said;
        // The label is found by how its text begins. Comparing the whole list also makes sure that
        // there is just one such label.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("切出"))) said << label->text();
        QCOMPARE(said, QStringList{QStringLiteral("切出3个字,已输入2个字符,将保存1个字(\"-\"的字不保存)")});
        dialog.accept();
        QCOMPARE(dialog.stored(), QStringList{QStringLiteral("b")});
        QCOMPARE(QDir(library.path()).entryList(QDir::Files), QStringList{QStringLiteral("b.bmp")});
    }

    // The user guide's pictures: written into the folder RVX_GUIDE_SHOTS names (tools/guide-screenshots.sh).
    void guideScreenshots() {
        const QString folder = qEnvironmentVariable("RVX_GUIDE_SHOTS");
        if (folder.isEmpty()) QSKIP("RVX_GUIDE_SHOTS names no folder");
        std::unique_ptr<platform::Platform> x11 = platform::createPlatform();

        // The recorder: the window after a recording, its lines at the caret.
        ProgramHome home;
        FilesDesktop files;
        auto window = OpenWindow(home, files);
        window->move(0, 0);
        window->editor()->setPlainText(QStringLiteral("// 录制的操作\n"));
        window->editor()->moveCursor(QTextCursor::End);
        DesktopHelpers* helpers = window->helpers();
        helpers->toggleRecording();
        using Kind = platform::InputEvent::Kind;
        // Serves for mouse and keyboard alike: key events pass 0 for the position, and button
        // events pass 0 for the key.
        auto event = [](Kind kind, int x, int y, int key, int time) {
            platform::InputEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            e.virtualKey = key;
            e.timeMs = time;
            return e;
        };
        // Key 0x11 is held from 900 to 1000 ms while 0x41 goes down and up, so the picture covers
        // a key combination. A pause of 1980 ms lies between the release at 1220 and the next
        // press at 3200.
        files.feedInput({event(Kind::ButtonDown, 1210, 300, 0, 0), event(Kind::ButtonUp, 1210, 300, 0, 40),
                         event(Kind::KeyDown, 0, 0, 0x11, 900), event(Kind::KeyDown, 0, 0, 0x41, 950),
                         event(Kind::KeyUp, 0, 0, 0x41, 990), event(Kind::KeyUp, 0, 0, 0x11, 1000),
                         event(Kind::KeyDown, 0, 0, 0x48, 1100), event(Kind::KeyUp, 0, 0, 0x48, 1120),
                         event(Kind::KeyDown, 0, 0, 0x49, 1200), event(Kind::KeyUp, 0, 0, 0x49, 1220),
                         event(Kind::KeyDown, 0, 0, 0x0D, 3200), event(Kind::KeyUp, 0, 0, 0x0D, 3220)});
        helpers->toggleRecording();
        QTest::qWait(300);
        QVERIFY(window->grab().save(folder + "/helper-recorder.png"));

        // The inspector over another program's window.
        TargetWindow target(QStringLiteral("记事本"));
        QVERIFY(target.start());
        // The window stands in the same corner of the screen and could cover the target or take
        // the pointer's reading, so it is hidden first.
        window->hide();
        xdotool({"mousemove", "--sync", "420", "330"});
        InspectorPanel panel(*x11);
        panel.show();
        panel.refresh();
        QTest::qWait(400);
        panel.refresh();
        QTest::qWait(200);
        // Window 0 stands for the whole screen, so the panel and the other program's window come
        // into one picture. The piece runs from (230, 280) and is 600 wide and 330 high, with the
        // pointer at (420, 330) inside it.
        QVERIFY(
            QGuiApplication::primaryScreen()->grabWindow(0, 280, 230, 600, 330).save(folder + "/helper-inspector.png"));
        panel.hide();

        // Capture: the frozen screen with a rectangle being dragged and the magnifier.
        HelperHost host(*x11);
        host.helpers.startCapture(false);
        CaptureOverlay* overlay = host.helpers.captureOverlay();
        QVERIFY(overlay);
        QVERIFY(QTest::qWaitForWindowExposed(overlay, 20000));
        // The press and the move are sent by hand because drag() also sends the release, which
        // would end the capture before the picture is taken. The rectangle stays open from (306,
        // 256) to (560, 287) until Escape.
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(306, 256), QPoint(306, 256), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &press);
        QMouseEvent move(QEvent::MouseMove, QPoint(560, 287), QPoint(560, 287), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &move);
        QTest::qWait(200);
        QVERIFY(overlay->grab(QRect(0, 0, 820, 560)).save(folder + "/helper-capture.png"));
        QTest::keyClick(overlay, Qt::Key_Escape);

        // Glyph training: the cut glyphs shown before they are stored.
        platform::fake::FakePlatform text;
        text.screen = PlatformImage(textScreen());
        HelperHost glyphHost(text);
        glyphHost.helpers.startCapture(true);
        drag(glyphHost.helpers.captureOverlay(), QPoint(15, 25), QPoint(45, 42), Qt::NoModifier);
        QTRY_VERIFY(glyphHost.helpers.glyphDialog());
        GlyphTrainingDialog* dialog = glyphHost.helpers.glyphDialog();
        dialog->thresholdBox()->setValue(128);
        dialog->charsEdit()->setText("ABC");
        dialog->resize(460, dialog->sizeHint().height());
        QTest::qWait(200);
        QVERIFY(dialog->grab().save(folder + "/helper-glyphs.png"));
        // Leaves without storing: accept() would write the three glyphs into the glyph folder.
        dialog->reject();
    }

private:
    QTemporaryDir home_;
};

// The order counts. When the program has been started as the target window, it must run that and
// nothing of the tests. The private desktop has to be ready before QApplication is built, because
// that is when Qt connects to the display.
int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    HelpersOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpersx11.moc"
