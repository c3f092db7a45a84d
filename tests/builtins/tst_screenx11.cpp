// The screen statements end to end on a real X server: another process shows a scene of known pictures and
// text; scripts run by the program ("--console") capture it, search it (the pointer checked with xdotool),
// cut its text into glyph files and read other text back.
#include "builtins/screen/imageprimitives.h"
#include "support/privatedesktop.h"
#include "support/programrun.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cstdio>

namespace {

// The same executable plays two roles: started with this variable set it shows a painted window,
// otherwise it runs the tests and starts itself again to get that window. Both processes compute
// the scene with the same code, so the tests know the exact pixels to expect on the screen.
// initTestCase waits until a grab equals that image, and the later tests rely on the window
// staying up unchanged. The tests write a script into a temporary directory, hand it to RunProgram
// and check its output, the files it wrote or the pointer.
const char* const kSceneVariable = "RVX_SCREEN_SCENE";
const QRgb kBackground = qRgb(58, 110, 165);
const QSize kScreen(1920, 1080);
const QSize kPictureSize(48, 48);
const QPoint kPicture(700, 400);      // the picture the searches find
// 1872 + 48 = 1920, so the last column of this picture is the last column of the screen. Changing
// the picture size or the screen size means moving this point too.
const QPoint kEdgePicture(1872, 700); // another one, flush with the screen's right edge
const QRect kTrainingPanel(100, 100, 700, 60);
const QRect kTextPanel(100, 200, 700, 100);
const QString kTrainingText = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
// Both lines use only characters of kTrainingText, because a character without a glyph file could
// not be read back.
const QStringList kReadText{QStringLiteral("quickbrownfox42"), QStringLiteral("jumpsover7lazydogs")};

// Smooth colours with a few sharp blocks: distinct from everything else, and kind to JPEG.
QImage picture(int seed) {
    // The channels must stay within 0 to 255. For seed 1 at x = y = 47 the smooth colour is (208,
    // 59, 248); from seed 4 on, the red value 4 * x + seed * 20 would pass 255 at the right edge.
    QImage image(kPictureSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Blocks are 12 pixels wide and the seed shifts their diagonal pattern: at (0, 0) seed
            // 0 gives a block, while seed 1 gives (0 + 0 + 1) % 3 = 1 and so a smooth colour.
            const bool block = ((x / 12 + y / 12 + seed) % 3) == 0;
            image.setPixel(x, y,
                           block ? qRgb(250 - seed * 40, 20 + seed * 30, 30)
                                 : qRgb(4 * x + seed * 20, 200 - 3 * y, 60 + 2 * x + 2 * y));
        }
    return image;
}

QFont sceneFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(20);
    // Without antialiasing the text is pure black on white. A glyph then has the same pixels
    // wherever it is drawn, which the exact comparisons with glyphOf need.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// One character every 16 pixels, black on white, from a baseline.
void drawText(QImage& image, const QPoint& baseline, const QString& text) {
    QPainter painter(&image);
    painter.setFont(sceneFont());
    painter.setPen(Qt::black);
    // Characters are drawn one at a time at whole-pixel positions, so neither kerning nor
    // fractional advances change their shape or spacing. In this 20 pixel font the 16 pixel step
    // leaves blank columns between neighbours.
    for (int i = 0; i < text.size(); ++i)
        painter.drawText(baseline + QPoint(16 * i, 0), text.mid(i, 1));
}

QImage scene() {
    QImage image(kScreen, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.drawImage(kPicture, picture(0));
    painter.drawImage(kEdgePicture, picture(1));
    painter.fillRect(kTrainingPanel, Qt::white);
    painter.fillRect(kTextPanel, Qt::white);
    // drawText opens its own painter on the image, and an image can have only one active painter,
    // so this one has to end first.
    painter.end();
    // The baseline starts at (120, 140) and the 36th character at 120 + 16 * 35 = 680, so the
    // whole line stays inside the panel, which ends at column 799.
    drawText(image, kTrainingPanel.topLeft() + QPoint(20, 40), kTrainingText);
    drawText(image, kTextPanel.topLeft() + QPoint(20, 35), kReadText[0]);
    drawText(image, kTextPanel.topLeft() + QPoint(20, 75), kReadText[1]);
    return image;
}

// A character drawn alone, cut to its ink: what its glyph file must hold.
QImage glyphOf(const QString& character) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // This baseline leaves white on all sides of the character within the 40 by 40 image, so
    // nothing is clipped before CutBorder trims it.
    drawText(image, QPoint(10, 28), character);
    return CutBorder(image);
}

// The other process: the scene in a window above everything, without a frame.
class SceneWindow : public QWidget {
public:
    SceneWindow() : image_(scene()) {
        // Bypassing the window manager keeps it from moving, decorating or shrinking the window,
        // so scene coordinates equal screen coordinates.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        setGeometry(QRect(QPoint(0, 0), kScreen));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
        // Repaints draw the image again but report only the first time. The parent waits for this
        // word in initTestCase.
        if (!shown_) {
            shown_ = true;
            std::printf("shown\n");
            // Standard output is a pipe here and therefore buffered; without the flush the word
            // would stay in this process while the parent waits.
            std::fflush(stdout);
        }
    }

private:
    QImage image_;
    bool shown_ = false;
};

int runScene(int argc, char** argv) {
    // The application object must exist before the window, whose constructor already draws text
    // with fonts.
    QApplication app(argc, argv);
    SceneWindow window;
    window.show();
    window.raise();
    return app.exec();
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ScreenOnX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captureWritesWhatIsShown();
    void recognisePointsAtTheCentre_data();
    void recognisePointsAtTheCentre();
    void glyphsCutFromTheScreenReadOtherText();
    void badInputEnds();
    void userGuideExamples();
    void withoutDesktop();

private:
    ConsoleResult run(const QString& script, const QString& workingDirectory = QString());
    QString pointer();

    QTemporaryDir dir_;
    QProcess scene_;
    QImage expected_;
};

void ScreenOnX11::initTestCase() {
    QVERIFY(dir_.isValid());
    // Scripts run with "home" as their home directory, and their glyph files are expected in its
    // BmpLibrary.
    QVERIFY(QDir().mkpath(dir_.filePath("home/BmpLibrary")));
    // PNG is lossless, so a search for this file can match the screen pixel for pixel.
    QVERIFY(picture(0).save(dir_.filePath("p.png")));
    QVERIFY(picture(1).save(dir_.filePath("edge.png")));
    QVERIFY(QImage(2000, 10, QImage::Format_RGB32).save(dir_.filePath("big.png"))); // wider than the screen
    expected_ = scene();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSceneVariable), QStringLiteral("1"));
    scene_.setProcessEnvironment(environment);
    scene_.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(scene_.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    // No event loop runs here, so waitForReadyRead is what brings in the child's output; its 100
    // ms limit lets the loop look at the clock again.
    while (!scene_.readAllStandardOutput().contains("shown") && timer.elapsed() < 10000)
        scene_.waitForReadyRead(100);
    // Shown means painted once; the grab itself says when the server holds the whole scene.
    const auto desktop = platform::createPlatform();
    QImage screen;
    // The timer is not restarted: both waits share it, and the scene has to be complete 15 seconds
    // after the start at the latest.
    while (timer.elapsed() < 15000) {
        QCOMPARE(GrabScreen(*desktop, screen), platform::Status::Ok);
        // QImage's comparison also compares formats, so the grab is converted to the scene's
        // format first.
        if (screen.convertToFormat(QImage::Format_RGB32) == expected_) break;
        QTest::qWait(100);
    }
    // The size is compared separately so that a screen of the wrong resolution fails with its own
    // numbers instead of a general mismatch.
    QCOMPARE(screen.size(), kScreen);
    QVERIFY2(screen.convertToFormat(QImage::Format_RGB32) == expected_, "the grab differs from the scene shown");
}

void ScreenOnX11::cleanupTestCase() {
    scene_.kill();
    // Waiting after the kill lets the process end before the QProcess member is destroyed.
    scene_.waitForFinished(3000);
}

ConsoleResult ScreenOnX11::run(const QString& script, const QString& workingDirectory) {
    const QString path = dir_.filePath("script.rvx");
    QFile file(path);
    // Each run overwrites the same script file. "DIR" is replaced wherever it occurs, so a script
    // must not use these capitals for anything else.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QString(script).replace("DIR", dir_.path()).toUtf8());
    // Closing flushes the text to disk, which must happen before the program reads it.
    file.close();
    ProgramOptions options;
    options.arguments = QStringList{"--console", path};
    options.environment.insert("RENDAVOXIL_HOME", dir_.filePath("home"));
    options.workingDirectory = workingDirectory;
    return RunProgram(options);
}

// "x y" of the pointer, by xdotool.
QString ScreenOnX11::pointer() {
    QProcess process;
    process.start("xdotool", {"getmouselocation"});
    process.waitForFinished(10000);
    const QStringList fields = QString::fromUtf8(process.readAllStandardOutput()).split(' ');
    // The output looks like "x:724 y:424 screen:0 ...", so dropping two characters from the first
    // two fields gives "724 424". If xdotool fails the result is empty and matches no expectation.
    return fields.size() >= 2 ? fields[0].mid(2) + ' ' + fields[1].mid(2) : QString();
}

void ScreenOnX11::captureWritesWhatIsShown() {
    // Corners are inclusive: 700 to 747 is 48 columns, exactly the picture. The third call swaps
    // the corners and must give the same image.
    const ConsoleResult outcome = run("captrue(\"DIR/full.png\")\n"
                                      "captrue(700, 400, 747, 447, \"DIR/p.bmp\")\n"
                                      "captrue(747, 447, 700, 400, \"DIR/p2.png\")\n"
                                      "captrue(700, 400, 747, 447, \"DIR/p.jpg\")\n"
                                      "captrue(1900, 1070, 1939, 1089, \"DIR/edge.bmp\")\n"
                                      "captrue(101, 101, 798, 158, \"DIR/cut.bmp\", \"cutborder\")\n");
    QCOMPARE(outcome.err, QString());
    QCOMPARE(QImage(dir_.filePath("full.png")).convertToFormat(QImage::Format_RGB32), expected_);
    QCOMPARE(QImage(dir_.filePath("p.bmp")).convertToFormat(QImage::Format_RGB32), picture(0));
    QCOMPARE(QImage(dir_.filePath("p2.png")).convertToFormat(QImage::Format_RGB32), picture(0));
    // JPEG loses detail: the file must be what the same writer makes of the picture.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QVERIFY(picture(0).save(&encoded, "JPG", -1));
    QCOMPARE(QImage(dir_.filePath("p.jpg")), QImage::fromData(encoded.data(), "JPG"));
    const QImage edge(dir_.filePath("edge.bmp"));
    QCOMPARE(edge.size(), QSize(40, 20));
    // The capture starts at (1900, 1070), so its pixel (19, 9) is screen pixel (1919, 1079), the
    // last one that exists. The next column and the next row lie outside and must be black; the
    // mask ignores their alpha.
    QCOMPARE(edge.pixel(19, 9), kBackground);
    QCOMPARE(edge.pixel(20, 9) & 0xffffffu, 0u); // past the screen's edge
    QCOMPARE(edge.pixel(5, 10) & 0xffffffu, 0u);
    const QImage cut = QImage(dir_.filePath("cut.bmp")).convertToFormat(QImage::Format_RGB32);
    // The rectangle lies one pixel inside the training panel, so its border is plain white and the
    // trimming is left with just the text.
    QCOMPARE(cut, CutBorder(expected_.copy(QRect(QPoint(101, 101), QPoint(798, 158)))));
    QVERIFY(cut.width() < 600 && cut.height() < 30); // the text's ink, without the panel's white
}

void ScreenOnX11::recognisePointsAtTheCentre_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("at"); // where the pointer is afterwards, from "1 1"
    // The centre is the picture's corner plus half its size: 700 + 24 = 724 and 400 + 24 = 424. An
    // empty second column means that no match is expected.
    QTest::newRow("whole screen") << "recognise(\"DIR/p.png\")"
                                  << "724 424";
    QTest::newRow("corners in any order") << "recognise(760, 460, 690, 390, \"DIR/p.png\")"
                                          << "724 424";
    QTest::newRow("flush against the screen's edge") << "recognise(\"DIR/edge.png\")"
                                                     << "";
    // The picture covers columns 700 to 747. With a right bound of 748 it is not found, with 749
    // in the row below it is, so left + width has to be smaller than the bound.
    QTest::newRow("flush against the right bound") << "recognise(600, 300, 748, 500, \"DIR/p.png\")"
                                                   << "";
    QTest::newRow("one column past it") << "recognise(600, 300, 749, 500, \"DIR/p.png\")"
                                        << "724 424";
    // A colour channel can differ by at most 255, so the first position tried, (10, 20), already
    // matches and the pointer goes to (10 + 24, 20 + 24).
    QTest::newRow("tolerance 255 takes the first candidate") << "recognise(10, 20, 300, 300, \"DIR/p.png\", 0, 255)"
                                                             << "34 44";
    QTest::newRow("whitened alike") << "recognise(\"DIR/p.png\", 120)"
                                    << "724 424";
}

void ScreenOnX11::recognisePointsAtTheCentre() {
    QFETCH(QString, call);
    QFETCH(QString, at);
    // Moving the pointer to (1, 1) first removes what the previous row left behind, so a failed
    // search can be told from one that moved it.
    const ConsoleResult outcome = run("mouse(1, 1)\nint r = " + call + "\nprintf(r)");
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.out, at.isEmpty() ? QString("0\n") : QString("1\n"));
    QCOMPARE(pointer(), at.isEmpty() ? QString("1 1") : at);
}

void ScreenOnX11::glyphsCutFromTheScreenReadOtherText() {
    QDir library(dir_.filePath("home/BmpLibrary"));
    // The library is emptied first because the file list is compared exactly below; a leftover
    // glyph would fail that check.
    library.removeRecursively();
    QVERIFY(QDir().mkpath(library.path()));
    // Both areas shrink by two pixels to stay within the white. right() and bottom() are the last
    // column and row of a QRect, which suits the inclusive corners of the script calls: training
    // ends at (797, 157).
    const QRect training = kTrainingPanel.adjusted(2, 2, -2, -2), text = kTextPanel.adjusted(2, 2, -2, -2);
    ConsoleResult outcome = run(QString("getbmpchar(%1, %2, %3, %4, 1, 0, 128, \"%5\")")
                                    .arg(training.left())
                                    .arg(training.top())
                                    .arg(training.right())
                                    .arg(training.bottom())
                                    .arg(kTrainingText));
    QCOMPARE(outcome.err, QString());
    QStringList names;
    for (const QChar c : kTrainingText)
        names.append(QString(c) + ".bmp");
    // The directory lists digits before letters, while kTrainingText starts with the letters.
    names.sort();
    QCOMPARE(library.entryList(QDir::Files), names);
    for (const QChar c : kTrainingText)
        QVERIFY2(QImage(library.filePath(QString(c) + ".bmp")).convertToFormat(QImage::Format_RGB32) == glyphOf(c),
                 qPrintable(QString(c)));

    outcome = run(QString("string s = recognisechar(%1, %2, %3, %4, 128, 0)\nprintf(s)")
                      .arg(text.left())
                      .arg(text.top())
                      .arg(text.right())
                      .arg(text.bottom()));
    QCOMPARE(outcome.err, QString());
    // The lines read are joined by CR LF, and printf adds the final line feed.
    QCOMPARE(outcome.out, kReadText.join("\r\n") + "\n");
}

void ScreenOnX11::badInputEnds() {
    QElapsedTimer timer;
    timer.start();
    const ConsoleResult outcome =
        run("captrue(-2147483648, -2147483648, 2147483647, 2147483647, \"DIR/huge.bmp\")\n"
            "captrue(-100, -100, -1, -1, \"DIR/off.bmp\")\n"
            "int r = recognise(-2147483648, -2147483648, 2147483647, 2147483647, \"DIR/p.png\")\n"
            "printf(r)\n"
            "r = recognise(\"DIR/big.png\")\n"
            "printf(r)\n"
            "getbmpchar(0, 0, 1919, 1079, 1, 1, 1, \"0\")\n"
            "int m = 0 - 5\n"
            "string t = recognisechar(0, 0, 1919, 1079, 300, m)\n"
            "printf(t + \"|\")\n");
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.out, QString("1\n0\n|\n"));
    QVERIFY(!QFile::exists(dir_.filePath("huge.bmp")));
    // An area wholly off the screen is still written in full: -100 to -1 is 100 pixels each way.
    QCOMPARE(QImage(dir_.filePath("off.bmp")).size(), QSize(100, 100));
    QVERIFY(timer.elapsed() < 60000);
}

// The examples of the user guide's section on the screen, run one after the other on the scene.
void ScreenOnX11::userGuideExamples() {
    QFile guide(QStringLiteral(RENDAVOXIL_SOURCE_DIR "/resources/learn/user-guide.md"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    QString section = QString::fromUtf8(guide.readAll());
    section = section.mid(section.indexOf("## 截图、找图和识字"));
    // The section ends at the next heading of the same level; "###" headings do not match because
    // of the space. For the last section indexOf gives -1, and left(-1) keeps everything.
    section = section.left(section.indexOf("\n## ", 1));
    // Plain blocks need the desktop and run here; "rvx" blocks run as golden scripts.
    QString script;
    QString block; // the opening fence of the block the line is in; empty outside blocks
    for (const QString& line : section.split('\n')) {
        if (line.startsWith("```")) {
            // A fence opens a block when none is open and closes it otherwise. Keeping the opening
            // line, such as "```rvx", lets the check below tell plain blocks from marked ones.
            block = block.isEmpty() ? line.trimmed() : QString();
            continue;
        }
        if (block == "```") script += line + '\n';
    }
    // Guards against a changed guide layout that would leave the script without the examples meant
    // here.
    QVERIFY(script.contains("recognisechar"));
    const QString work = dir_.filePath("guide");
    QVERIFY(QDir().mkpath(work));
    QVERIFY(picture(0).save(work + "/ok.png"));
    // Starting with an empty library ensures that the text is read with glyphs the guide's own
    // examples cut, not with those of an earlier test.
    QDir(dir_.filePath("home/BmpLibrary")).removeRecursively();
    QVERIFY(QDir().mkpath(dir_.filePath("home/BmpLibrary")));
    // The examples use relative file names, so they run in the directory that holds ok.png and
    // receives their output.
    const ConsoleResult outcome = run(script, work);
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.out, "1\n0\n" + kReadText.join("\r\n") + "\n");
    QCOMPARE(QImage(work + "/area.bmp").size(), QSize(800, 100));
    QVERIFY(QFile::exists(work + "/screen.png") && QFile::exists(work + "/text.bmp"));
}

void ScreenOnX11::withoutDesktop() {
    const QString path = dir_.filePath("nodesktop.rvx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int r = recognise(\"" + dir_.filePath("p.png").toUtf8() + "\")\n");
    file.close();
    ProgramOptions options;
    options.arguments = QStringList{"--console", path};
    // Empty values override the display variables of the test's own environment. run() cannot be
    // used here because it leaves them alone.
    options.environment.insert("DISPLAY", QString());
    options.environment.insert("WAYLAND_DISPLAY", QString());
    const ConsoleResult outcome = RunProgram(options, 20000);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.contains("无法截取屏幕"), qPrintable(outcome.err));
}

int main(int argc, char** argv) {
    // This has to come first: the child would otherwise run the tests itself and start yet another
    // child.
    if (qEnvironmentVariableIsSet(kSceneVariable)) return runScene(argc, argv);
    // QApplication connects to the display when it is constructed, so the desktop must be settled
    // before that.
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    ScreenOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenx11.moc"
