#include "mainwindow.h"

#include "exec/preparation.h"
#include "platform/platform.h"
#include "runtime/localcodec.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/desktophelpers.h"
#include "shell/displaytexts.h"
#include "shell/editorrecovery.h"
#include "shell/highlighting.h"
#include "shell/hotkeyids.h"
#include "shell/outputpane.h"
#include "shell/scriptlibrary.h"
#include "shell/settingsfile.h"
#include "shell/systemtray.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <ui_mainwindow.h>

namespace {

const QString kDefaultTitle = QStringLiteral("澜岫桌面编程");

} // namespace

// The icons live in the core library, which the linker would otherwise leave out.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

QString MainWindow::KeyHintText() {
    struct Hint {
        const char* key;
        const char* colour;
        const char* text;
    };
    static const Hint hints[] = {
        {"Ctrl+E", "#00aa00", "执行下列指令,"},           {"Ctrl+W", "#ff5500", "执行复制的指令,"},
        {"Ctrl+Q", "#55aaff", "(rvx文件Ctr+T)中途终止,"}, {"Ctrl+M", "#ff0000", "获取鼠标当前坐标,"},
        {"Ctrl+I", "#000000", "指令行自动缩进,"},         {"Ctrl+K", "#000000", "显示主界面并定位到编辑栏。"},
    };
    QString html;
    for (const Hint& hint : hints)
        html += QStringLiteral("<span style=\" color:%1;\">%2</span>%3")
                    .arg(QLatin1String(hint.colour), QLatin1String(hint.key), QString::fromUtf8(hint.text));
    return html;
}

MainWindow::MainWindow(platform::Platform& desktop, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), ui_(new Ui::MainWindow), thread_(desktop) {
    initResources();
    // Every window of the program has its icon, also the boxes of a file run, which have no parent.
    QGuiApplication::setWindowIcon(QIcon(IdleIconPath()));
    const StartupValues& start = startupValues();
    fileRunMode_ = start.fileRunFlag == 1;
    thread_.setFileRunMode(fileRunMode_);
    desktop_.hotkeys().setHotkeyHandler([this](int id) { onHotkey(id); });
    stepIconTimer_.setSingleShot(true);
    connect(&stepIconTimer_, &QTimer::timeout, this, &MainWindow::showStepIcon);

    // 1. The form; slots named after an object and its signal connect here.
    ui_->setupUi(this);
    highlighter_ = new ScriptHighlighter(ui_->tEdt_ExecuteText->document());
    outputPane_ = std::make_unique<OutputPane>(*ui_->tEdt_Printf);
    outputTimer_.setSingleShot(true);
    connect(&outputTimer_, &QTimer::timeout, this, &MainWindow::flushOutput);
    SetUpScriptEditor(*ui_->tEdt_ExecuteText);
    // The key hint is wider than the window at its start size: it wraps instead of being cut off.
    ui_->lb_ShowDisposingFile->setWordWrap(true);

    // 2. Screen and startup size.
    if (desktop_.screen().screenSize(screenWidth_, screenHeight_) != platform::Status::Ok) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        screenWidth_ = screen.width();
        screenHeight_ = screen.height();
    }
    startupSize_ = size();

    // 3. The tray icon, except for a file run.
    if (!fileRunMode_) {
        tray_ = new SystemTray(this);
        connect(tray_, &SystemTray::showWidget, this, &MainWindow::ShowSoftWindow);
        connect(tray_, &QSystemTrayIcon::activated, this, &MainWindow::SystemTrayActivated);
    }

    // 4. The settings, read once. The folders beside the program, for a file run too (glyphs are stored there).
    settingsText_ = ReadSettingsText(start.settingsFilePath);
    const bool folderReady = CreateProgramFolders(start.programDirectory);

    // 5. A file run: only Ctrl+T, run the file, never show the window.
    if (fileRunMode_) {
        startFileRun();
        return;
    }

    // Unsaved editor text an earlier window left: kept as it is until it has been offered, once the window shows.
    recovery_ = new EditorRecovery(start.programDirectory + QStringLiteral("Rendavoxil.unsaved.rvx"), this);
    recoveryOfferPending_ = recovery_->read().has_value();
    recovery_->hold(recoveryOfferPending_);

    // 6.-9. Visibility, geometry, title, icon.
    // Without a notification area a hidden window could not be found again: an autorun start then shows
    // it minimised, so that the taskbar has it.
    if (start.launchArgument != QLatin1String("-autorun"))
        show();
    else if (!trayShown())
        showMinimized();
    restoreGeometryFromSettings();
    applyTitle(readSetting(settingsText_, QStringLiteral("OEMVersion")));
    setWindowIcon(QIcon(IdleIconPath()));

    // 10.-12. The default script, the edit history, the library list.
    loadDefaultScript();
    history_.reset(ui_->tEdt_ExecuteText->toPlainText());
    rescanScriptFolder(false);
    // The list names the script in the editor: without "default.rvx" nothing is loaded, and nothing is chosen.
    if (currentScriptFile_.isEmpty()) ui_->cmBox_LoadInstruction->setCurrentIndex(-1);

    // 13. Desktop-integration check boxes (checking them here does not run their click handlers).
    if (readSetting(settingsText_, QStringLiteral("autoRun")) == QLatin1String("y"))
        ui_->cBox_AutoRun->setChecked(true);
    if (readSetting(settingsText_, QStringLiteral("rvxFileRun")) == QLatin1String("y"))
        ui_->cBox_RbFileRun->setChecked(true);

    // 14. The fixed hotkeys.
    const platform::Result hotkeys = desktop_.hotkeys().registerHotkey(kHotkeyCtrlM, 'M');
    desktop_.hotkeys().registerHotkey(kHotkeyCtrlQ, 'Q');
    desktop_.hotkeys().registerHotkey(kHotkeyCtrlE, 'E');
    desktop_.hotkeys().registerHotkey(kHotkeyCtrlW, 'W');
    desktop_.hotkeys().registerHotkey(kHotkeyCtrlK, 'K');

    // 15. The key hint; on a desktop without system-wide hotkeys, why they do not work.
    if (hotkeys == platform::Status::NotAvailable)
        showStatus(ErrorStatusHtml(QString::fromStdString(hotkeys.reason())));
    else
        showStatus(KeyHintText());

    // 16.-17. The digit hotkeys that are switched on, and the files they run.
    setUpDigitRows();
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString digit = DigitOfHotkeyIndex(i);
        if (readSetting(settingsText_, QStringLiteral("Ctrl_") + digit).startsWith(QLatin1Char('y'))) {
            digitRows_[i].enabled->setChecked(true);
            desktop_.hotkeys().registerHotkey(DigitHotkeyId(i), digit.at(0).toLatin1());
        }
    }
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString path = readSetting(settingsText_, QStringLiteral("CtrlPath_") + DigitOfHotkeyIndex(i));
        if (!path.isEmpty()) digitRows_[i].path->setText(ClippedText(path, kMaxShownPathChars));
    }
    const QString atOncePath = readSetting(settingsText_, QStringLiteral("ExcAtOncePath"));
    if (!atOncePath.isEmpty()) ui_->lEdt_ExecuteAtOnce->setText(ClippedText(atOncePath, kMaxShownPathChars));

    // 18. The script to run at every start.
    if (readSetting(settingsText_, QStringLiteral("executeAtOnce")).startsWith(QLatin1Char('y'))) {
        ui_->cBox_ExecuteAtOnce->setChecked(true);
        QString text;
        if (FileExists(desktop_, atOncePath) && ReadScriptFile(atOncePath, text))
            StartInstructionRun(text, {{atOncePath, 1}, false});
    }

    // A launch argument that names no file starts the window as usual, and says so.
    if (!start.launchArgument.isEmpty() && start.launchArgument != QLatin1String("-autorun"))
        SetStatusText(
            *ui_->lb_ShowDisposingFile,
            QStringLiteral("<span style=\" color:#ff0000;\">找不到要执行的文件 %1，程序已按普通方式启动。</span>")
                .arg(QDir::toNativeSeparators(start.launchArgument).toHtmlEscaped()));

    // 19. First page; the help folder beside the program.
    ui_->tabWidget->setCurrentIndex(0);
    EnsureLearnFolder(start.programDirectory + QStringLiteral("Learn"), start.shippedFolder);
    if (!folderReady)
        showStatus(QStringLiteral("<span style=\" color:#ff0000;\">无法创建脚本文件夹 %1</span>")
                       .arg(QDir::toNativeSeparators(scriptFolder()).toHtmlEscaped()));

    // 20. The editor's keys and Ctrl+S.
    ui_->tEdt_ExecuteText->installEventFilter(this);
    ui_->tEdt_ExecuteText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->tEdt_ExecuteText, &QWidget::customContextMenuRequested, this, &MainWindow::showEditorMenu);
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence(QStringLiteral("ctrl+s")));
    addAction(save);
    connect(save, &QAction::triggered, this, &MainWindow::SaveRbFile);

    // The recorder, capture and inspector beside the run button.
    helpers_ = new DesktopHelpers(desktop_, *ui_->tEdt_ExecuteText, *ui_->hLayout_Tools, tray_, this);
    connect(helpers_, &DesktopHelpers::status, this, &MainWindow::showStatus);
    helpers_->setScriptFolder([this] {
        // The folder of the script being edited, else the script folder.
        return currentScriptFile_.isEmpty() ? scriptFolder() : QFileInfo(currentScriptFile_).absolutePath();
    });
}

MainWindow::~MainWindow() {
    if (recovery_) recovery_->flush(); // the program ends: what was typed last is kept too
    if (fileRunMode_) desktop_.hotkeys().unregisterHotkey(kHotkeyCtrlT);
    desktop_.hotkeys().setHotkeyHandler(nullptr);
    thread_.requestStop();
    // A statement that cannot end (a command that never returns) must not keep the program alive.
    if (!thread_.wait(3000)) std::_Exit(0);
    delete ui_;
}

QPushButton* MainWindow::runButton() const {
    return ui_->pBtn_ExecuteInstruction;
}

QTextEdit* MainWindow::editor() const {
    return ui_->tEdt_ExecuteText;
}

QString MainWindow::scriptFolder() const {
    return startupValues().programDirectory + QStringLiteral("RVXFiles/");
}

void MainWindow::showStatus(const QString& html) {
    ui_->lb_ShowDisposingFile->setText(html);
    ui_->lb_ShowDisposingFile->setToolTip(QString());
}

void MainWindow::restoreGeometryFromSettings() {
    if (!readSetting(settingsText_, QStringLiteral("SoftPositionX")).isEmpty()) {
        // A value that is not a number counts as 0, as toInt gives it.
        const int x = readSetting(settingsText_, QStringLiteral("SoftPositionX")).toInt();
        const int y = readSetting(settingsText_, QStringLiteral("SoftPositionY")).toInt();
        const int width = readSetting(settingsText_, QStringLiteral("SoftWidth")).toInt();
        const int height = readSetting(settingsText_, QStringLiteral("SoftHeight")).toInt();
        move(x, y);
        resize(width, height);
        placeOnceFramed(QPoint(x, y), QSize(width, height));
        return;
    }
    move((screenWidth_ - width()) / 2, (screenHeight_ - height()) / 3);
}

void MainWindow::placeOnceFramed(const QPoint& framePosition, const QSize& clientSize) {
    // A window just shown has no frame yet, so its first move places the client area there (and the window
    // manager may map it at its first size); once it is framed, the frame goes where it was saved and the
    // client area gets the saved size, otherwise every save and start creeps.
    if (!isVisible()) return;
    // Shared with the timer's slot, so that it goes with the timer also when the window closes first.
    const auto attempts = std::make_shared<int>(0);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, attempts, framePosition, clientSize] {
        const bool framed = frameGeometry() != geometry();
        if (framed || ++*attempts >= 50) {
            if (size() != clientSize) resize(clientSize);
            if (frameGeometry().topLeft() != framePosition) move(framePosition);
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void MainWindow::applyTitle(const QString& oemName) {
    if (!oemName.isEmpty()) {
        // Shown clipped: a title of megabytes from the settings would break the connection to the X server.
        const QString shown = ClippedText(oemName, kMaxShownTitleChars);
        setWindowTitle(shown + QStringLiteral("1.0"));
        ui_->gBox_Explain->hide();
        if (tray_) tray_->setToolTip(shown);
        return;
    }
    setWindowTitle(kDefaultTitle + QStringLiteral("1.0"));
}

void MainWindow::applyOemTitleCommand(const QString& trimmedText) {
    static const QRegularExpression command(QStringLiteral("\\AOEMbyDunmorwick->(.*)\\z"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = command.match(trimmedText);
    if (!m.hasMatch()) return;
    const QString name = m.captured(1).trimmed();
    if (!name.isEmpty()) {
        applyTitle(name);
    } else {
        setWindowTitle(kDefaultTitle + QStringLiteral("1.0"));
        if (tray_) tray_->setToolTip(kDefaultTitle);
        ui_->gBox_Explain->show();
    }
    storeSetting(QStringLiteral("OEMVersion"), name);
}

void MainWindow::loadDefaultScript() {
    const QString path = scriptFolder() + QStringLiteral("default.rvx");
    QString text;
    QTextCodec* codec = nullptr;
    if (!FileExists(desktop_, path) || !ReadScriptFile(path, text, -1, &codec)) return;
    ui_->cmBox_LoadInstruction->addItem(QStringLiteral("default"));
    HighlightInstructions(ui_->tEdt_ExecuteText, text);
    takeScriptFile(path, codec);
}

void MainWindow::ShowSoftWindow() {
    showNormal();
    resize(startupSize_);
    raise();
    activateWindow();
}

void MainWindow::SystemTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) ShowSoftWindow();
}

bool MainWindow::trayShown() const {
    // Asked each time: a notification area can appear (and go) while the program runs.
    return tray_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::hideToTray() {
    if (trayShown())
        hide();
    else
        showMinimized(); // in the taskbar, since there is no tray to come back from
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (fileRunMode_ || trayShown()) {
        hide(); // the program lives on in the tray; only the tray menu ends it
        event->ignore();
        return;
    }
    // No tray to bring the window back: closing it ends the program as the tray menu's exit does (the run
    // is stopped when the window goes).
    event->accept();
    tray_->UiQuit();
}

void MainWindow::startFileRun() {
    desktop_.hotkeys().registerHotkey(kHotkeyCtrlT, 'T');
    runSourcePath_ = startupValues().launchArgument;
    QString text;
    ReadScriptFile(runSourcePath_, text); // a folder or unreadable file runs as an empty script
    StartInstructionRun(text, {{runSourcePath_, 1}, false});
}
