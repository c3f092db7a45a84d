#include "desktophelpers.h"

#include "builtins/screen/glyphlibrary.h"
#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/picturefile.h"
#include "runtime/settingsreading.h"
#include "runtime/startupvalues.h"
#include "shell/captureoverlay.h"
#include "shell/displaytexts.h"
#include "shell/glyphtraining.h"
#include "shell/hotkeyids.h"
#include "shell/inspector.h"
#include "shell/settingsfile.h"
#include "shell/systemtray.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

const QString kPauseThresholdKey = QStringLiteral("RecordPauseMs");

} // namespace

DesktopHelpers::DesktopHelpers(platform::Platform& desktop, QTextEdit& editor, QBoxLayout& row, SystemTray* tray,
                               QWidget* window)
    : QObject(window), desktop_(desktop), editor_(editor), window_(window), recording_(desktop) {
    recordButton_ = new QPushButton(window);
    recordButton_->setObjectName(QStringLiteral("pBtn_Record"));
    recordButton_->setToolTip(QStringLiteral("录制整个桌面上的鼠标点击和按键,停止后在光标处插入指令"));
    row.addWidget(recordButton_);
    pauseThreshold_ = new QSpinBox(window);
    pauseThreshold_->setObjectName(QStringLiteral("sBox_PauseThreshold"));
    pauseThreshold_->setRange(0, 600000);
    pauseThreshold_->setSingleStep(100);
    // The threshold the user set last time, kept in the settings file.
    const QString settingsPath = startupValues().settingsFilePath;
    bool stored = false;
    const int storedMs = readSetting(ReadSettingsText(settingsPath), kPauseThresholdKey).toInt(&stored);
    pauseThreshold_->setValue(stored ? storedMs : RecordingOptions().pauseThresholdMs);
    pauseThreshold_->setSuffix(QStringLiteral("ms"));
    pauseThreshold_->setToolTip(QStringLiteral("录制时长于此的停顿写成msleep"));
    row.addWidget(pauseThreshold_);
    connect(pauseThreshold_, &QSpinBox::editingFinished, this, [this, settingsPath] {
        if (writeSetting(settingsPath, kPauseThresholdKey, QString::number(pauseThreshold_->value())) != 0)
            emit status(ErrorStatusHtml(SettingsNotSavedText(settingsPath)));
    });
    connect(recordButton_, &QPushButton::clicked, this, &DesktopHelpers::toggleRecording);
    inspectorButton_ = new QPushButton(QStringLiteral("坐标颜色"), window);
    inspectorButton_->setObjectName(QStringLiteral("pBtn_Inspector"));
    inspectorButton_->setCheckable(true);
    inspectorButton_->setToolTip(
        QStringLiteral("显示鼠标下的坐标、窗口类名和颜色;Ctrl+D复制mouse语句,Ctrl+G复制showwindow语句"));
    row.addWidget(inspectorButton_);
    connect(inspectorButton_, &QPushButton::clicked, this, &DesktopHelpers::toggleInspector);
    captureButton_ = new QPushButton(QStringLiteral("截图"), window);
    captureButton_->setObjectName(QStringLiteral("pBtn_Capture"));
    captureButton_->setToolTip(QStringLiteral("截取屏幕上的图片并插入recognise语句,或截取文字训练字库"));
    auto* captureMenu = new QMenu(captureButton_);
    captureMenu->addAction(QStringLiteral("截取图片"), this, [this] { startCapture(false); });
    captureMenu->addAction(QStringLiteral("训练字库"), this, [this] { startCapture(true); });
    captureButton_->setMenu(captureMenu);
    row.addWidget(captureButton_);
    choosePath_ = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(window_, QStringLiteral("保存图片"), suggested,
                                            QStringLiteral("图片 (*.bmp *.png *.jpg)"));
    };
    if (tray) {
        trayRecord_ = new QAction(tray);
        const QList<QAction*> actions = tray->menu()->actions();
        tray->menu()->insertAction(actions.isEmpty() ? nullptr : actions.last(), trayRecord_);
        connect(trayRecord_, &QAction::triggered, this, &DesktopHelpers::toggleRecording);
    }
    showRecordingState();
}

DesktopHelpers::~DesktopHelpers() {
    // The panel is created without being given this object or the window as parent, so it is
    // deleted here; null is fine if it was never opened.
    delete inspector_;
}

// The panel is created on first use and afterwards only shown or hidden, so its copied signal is
// connected once.
void DesktopHelpers::toggleInspector() {
    if (!inspector_) {
        inspector_ = new InspectorPanel(desktop_);
        connect(inspector_, &InspectorPanel::copied, this, [this](const QString& statement) {
            emit status(QStringLiteral("已复制到剪贴板: %1").arg(statement.toHtmlEscaped()));
        });
    }
    inspector_->setVisible(!inspector_->isVisible());
    // The button is checkable and has already toggled itself on the click; this sets it to what
    // the panel really shows.
    inspectorButton_->setChecked(inspector_->isVisible());
}

void DesktopHelpers::inspectorHotkey(int id) {
    // The hotkeys do nothing while the panel is closed. The id chooses between the window
    // statement and the other one.
    if (inspector_ && inspector_->isVisible()) inspector_->copy(id == kHotkeyInspectorWindow);
}

void DesktopHelpers::showRecordingState() {
    const QString text = recording_.isRecording() ? QStringLiteral("停止录制") : QStringLiteral("录制键鼠");
    recordButton_->setText(text);
    if (trayRecord_) trayRecord_->setText(text);
}

void DesktopHelpers::toggleRecording() {
    if (recording_.isRecording()) {
        RecordingOptions options;
        options.pauseThresholdMs = pauseThreshold_->value();
        const QStringList lines = recording_.stop(options);
        showRecordingState();
        insertLines(lines);
        emit status(QStringLiteral("录制结束,插入了%1行指令").arg(lines.size()));
        return;
    }
    QString error;
    if (!recording_.start(error)) {
        emit status(ErrorStatusHtml(error));
        return;
    }
    showRecordingState();
    emit status(QStringLiteral("正在录制键鼠操作(本程序窗口内的操作不录制),再点\"停止录制\"结束"));
}

CaptureOverlay* DesktopHelpers::captureOverlay() const {
    return overlay_;
}

GlyphTrainingDialog* DesktopHelpers::glyphDialog() const {
    return glyphDialog_;
}

void DesktopHelpers::startCapture(bool glyphs) {
    // One overlay at a time: a second request while one is open is dropped.
    if (overlay_) return;
    // The window must not cover what the user wants to cut: hide it and give the desktop time to redraw.
    windowWasVisible_ = window_ && window_->isVisible();
    if (windowWasVisible_) {
        window_->hide();
        // With this object as context the timer's call is dropped if the object is destroyed
        // during the wait.
        QTimer::singleShot(300, this, [this, glyphs] { grabAndFreeze(glyphs); });
    } else {
        grabAndFreeze(glyphs);
    }
}

void DesktopHelpers::grabAndFreeze(bool glyphs) {
    QImage screen;
    if (GrabScreen(desktop_, screen) != platform::Status::Ok || screen.isNull()) {
        showWindowAgain();
        emit status(ErrorStatusHtml(QStringLiteral("无法截取屏幕:连不上图形桌面")));
        return;
    }
    overlay_ = new CaptureOverlay(screen);
    connect(overlay_, &CaptureOverlay::cancelled, this, &DesktopHelpers::showWindowAgain);
    connect(overlay_, &CaptureOverlay::selected, this, [this, glyphs, screen](const QRect& rectangle, bool corners) {
        showWindowAgain();
        if (rectangle.width() < 1 || rectangle.height() < 1) return;
        if (glyphs)
            glyphsSelected(screen, rectangle);
        else
            pictureSelected(screen, rectangle, corners);
    });
    overlay_->show();
    overlay_->raise();
    overlay_->activateWindow();
}

void DesktopHelpers::showWindowAgain() {
    if (windowWasVisible_ && window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    // Cleared so that another call does nothing until a new capture hides the window; a window
    // that was hidden beforehand stays hidden.
    windowWasVisible_ = false;
}

void DesktopHelpers::pictureSelected(const QImage& screen, const QRect& rectangle, bool withCorners) {
    QString folder = scriptFolder_ ? scriptFolder_() : QDir::currentPath();
    const QString suggested = QDir(folder).filePath(
        QStringLiteral("pic_%1.bmp").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    QString path = choosePath_(suggested);
    if (path.isEmpty()) return;
    const QString format = path.right(3).toUpper();
    if (format != QLatin1String("BMP") && format != QLatin1String("PNG") && format != QLatin1String("JPG")) {
        path += QStringLiteral(".bmp"); // the picture types that captrue and recognise take
    }
    // The pixels of the frozen screen, exactly: what the user saw is what the search will look for.
    const QImage picture = screen.copy(rectangle);
    if (!SavePictureFile(picture, path, path.right(3).toUpper().toLatin1().constData())) {
        emit status(ErrorStatusHtml(QStringLiteral("图片保存失败: %1").arg(QDir::toNativeSeparators(path))));
        return;
    }
    const QString scriptPath = QDir::fromNativeSeparators(path);
    // A quote ends the script's text early, and captrue's fields cannot hold a comma.
    if (scriptPath.contains(QLatin1Char('"')) || (withCorners && scriptPath.contains(QLatin1Char(',')))) {
        emit status(ErrorStatusHtml(
            QStringLiteral("图片已保存,但路径中的引号或逗号无法写进指令: %1").arg(QDir::toNativeSeparators(path))));
        return;
    }
    insertLines({CaptureStatement(rectangle, scriptPath, withCorners)});
    emit status(QStringLiteral("图片已保存: %1").arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
}

void DesktopHelpers::glyphsSelected(const QImage& screen, const QRect& rectangle) {
    auto* dialog = new GlyphTrainingDialog(screen.copy(rectangle), DefaultGlyphFolder(), window_);
    glyphDialog_ = dialog;
    // The dialog deletes itself after closing, so the handler below reads its results while
    // accepted is being emitted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList stored = dialog->stored();
        emit status(QStringLiteral("字库已保存%1个字: %2")
                        .arg(stored.size())
                        .arg(stored.join(QLatin1Char(' ')).toHtmlEscaped()));
    });
    // open() returns at once, unlike exec(), so the outcome arrives through the accepted signal.
    dialog->open();
}

void DesktopHelpers::insertLines(const QStringList& lines) {
    if (lines.isEmpty()) return;
    // Through the editor's document, so that colouring and the edit history see the change.
    QTextCursor cursor = editor_.textCursor();
    // Has to come before the position checks, which must see where the cursor stands once the
    // selection is gone.
    cursor.removeSelectedText();
    QString text = lines.join(QLatin1Char('\n'));
    // Keeps the statements on lines of their own: "x" and "y" inserted in the middle of "abcd"
    // give the lines "ab", "x", "y" and "cd".
    if (!cursor.atBlockStart()) text.prepend(QLatin1Char('\n'));
    if (!cursor.atEnd()) text.append(QLatin1Char('\n'));
    cursor.insertText(text);
    // textCursor() returned a copy, so the editor's own cursor moves behind the inserted text only
    // when it is set back.
    editor_.setTextCursor(cursor);
}
