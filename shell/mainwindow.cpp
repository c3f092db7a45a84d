#include "mainwindow.h"

#include "platform/platform.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/clipboardtext.h"
#include "shell/debuggerpanel.h"
#include "shell/desktophelpers.h"
#include "shell/displaytexts.h"
#include "shell/editorcontroller.h"
#include "shell/hotkeychoice.h"
#include "shell/hotkeyids.h"
#include "shell/hotkeypanel.h"
#include "shell/hotkeys.h"
#include "shell/hotkeysettings.h"
#include "shell/scriptlibrary.h"
#include "shell/settingsfile.h"
#include "shell/settingspage.h"
#include "shell/settingwriter.h"
#include "shell/statusline.h"
#include "shell/systemtray.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <ui_mainwindow.h>

namespace {

const QString kDefaultTitle = QStringLiteral("澜岫桌面编程");
// Long enough for a window manager that grants the toolkit's request to have done so.
constexpr int kActivationCheckMs = 300;

} // namespace

// The icons live in the core library, which the linker would otherwise leave out.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

MainWindow::MainWindow(platform::Platform& desktop, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), ui_(new Ui::MainWindow) {
    initResources();
    // Every window of the program has its icon, also the boxes of a file run, which have no parent.
    QGuiApplication::setWindowIcon(QIcon(IdleIconPath()));
    const StartupValues& start = startupValues();
    fileRunMode_ = start.fileRunFlag == 1;

    // 1. The form; the window's own slots named after an object and its signal connect here.
    ui_->setupUi(this);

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

    // The parts of the window.
    status_ = std::make_unique<StatusLine>(*ui_->lb_ShowDisposingFile);
    settings_ = std::make_unique<SettingWriter>(*status_, this, [this] {
        return ui_->tabWidget->currentIndex() == 0; // the status line stands on the editor's page only
    });
    runs_ = std::make_unique<RunController>(desktop_, fileRunMode_, *status_, *ui_->pBtn_ExecuteInstruction,
                                            *ui_->tEdt_Printf, tray_, this);
    editor_ = std::make_unique<EditorController>(*ui_->tEdt_ExecuteText);
    library_ =
        std::make_unique<ScriptLibrary>(desktop_, *ui_->cmBox_LoadInstruction, *editor_, *status_, *settings_, this);
    settingsPage_ = std::make_unique<SettingsPage>(desktop_, *ui_, *settings_, *this);
    hotkeys_ = std::make_unique<HotkeyPanel>(desktop_, *ui_->softSetting, *settings_, this);
    wireParts();

    // 4. The settings, read once. The folders beside the program, for a file run too (glyphs are stored there).
    settingsText_ = ReadSettingsText(start.settingsFilePath);
    hotkeys_->loadKeys(settingsText_);
    const bool folderReady = CreateProgramFolders(start.programDirectory);

    // 5. A file run: only Ctrl+T, run the file, never show the window.
    if (fileRunMode_) {
        startFileRun();
        return;
    }

    library_->keepRecoveryCopies(start.programDirectory + QStringLiteral("Rendavoxil.unsaved.rvx"));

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
    library_->loadDefaultScript();

    // 13. Desktop-integration check boxes.
    settingsPage_->restoreIntegrationOptions(settingsText_);

    // 14. The fixed hotkeys.
    const platform::Result hotkeys = hotkeys_->registerWindowHotkeys();

    // 15. The key hint; on a desktop without system-wide hotkeys, why they do not work.
    if (hotkeys == platform::Status::NotAvailable)
        status_->showError(QString::fromStdString(hotkeys.reason()));
    else
        status_->showKeyHint();

    // 16.-17. The digit hotkeys that are switched on, and the files they run.
    hotkeys_->restoreDigitHotkeys(settingsText_);
    // The hotkeys in force on the settings page and in the key hint, and the ones other programs hold.
    hotkeySettings_ = std::make_unique<HotkeySettings>(hotkeys_->bindings(), *ui_->softSetting);
    connect(&hotkeys_->bindings(), &HotkeyBindings::changed, this, &MainWindow::showHotkeysInForce);
    if (hotkeys != platform::Status::NotAvailable) showHotkeysInForce();

    // 18. The script to run at every start.
    const QString atOncePath = settingsPage_->restoreExecuteAtOnce(settingsText_);
    if (!atOncePath.isEmpty()) {
        QString text;
        if (FileExists(desktop_, atOncePath) && ReadScriptFile(atOncePath, text))
            runs_->StartInstructionRun(text, fileRunSource(atOncePath));
    }

    // A launch argument that names no file starts the window as usual, and says so.
    if (!start.launchArgument.isEmpty() && start.launchArgument != QLatin1String("-autorun"))
        status_->showElided(
            QStringLiteral("<span style=\" color:#ff0000;\">找不到要执行的文件 %1，程序已按普通方式启动。</span>")
                .arg(QDir::toNativeSeparators(start.launchArgument).toHtmlEscaped()));

    // 19. First page; the help folder beside the program.
    ui_->tabWidget->setCurrentIndex(0);
    EnsureLearnFolder(start.programDirectory + QStringLiteral("Learn"), start.shippedFolder);
    if (!folderReady)
        status_->showError(QStringLiteral("无法创建脚本文件夹 %1").arg(QDir::toNativeSeparators(ScriptFolder())));

    // 20. Ctrl+S.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence(QStringLiteral("ctrl+s")));
    addAction(save);
    connect(save, &QAction::triggered, library_.get(), &ScriptLibrary::SaveRbFile);

    addDebugger();

    // The recorder, capture and inspector beside the run button.
    helpers_ = new DesktopHelpers(desktop_, *ui_->tEdt_ExecuteText, *ui_->hLayout_Tools, tray_, this);
    connect(helpers_, &DesktopHelpers::status, this, [this](const QString& html) { status_->show(html); });
    helpers_->setScriptFolder([this] {
        // The folder of the script being edited, else the script folder.
        const QString current = library_->currentScriptFile();
        return current.isEmpty() ? ScriptFolder() : QFileInfo(current).absolutePath();
    });
}

MainWindow::~MainWindow() {
    // The hotkeys first, so that none arrives while the rest goes; the runs last, once nothing starts one.
    hotkeySettings_.reset();
    hotkeys_.reset();
    debugger_.reset();
    library_.reset();
    settingsPage_.reset();
    editor_.reset();
    runs_.reset();
    delete ui_;
}

void MainWindow::showHotkeysInForce() {
    const HotkeyBindings& bindings = hotkeys_->bindings();
    QMap<int, QKeySequence> keys;
    for (const HotkeyAction& action : HotkeyActions())
        keys[action.id] = bindings.key(action.id);
    const bool hintShown = status_->text() == status_->keyHint(); // the hint before this change
    status_->setKeyHint(KeyHintText(keys));
    const auto keyText = [&keys](int id) { return keys.value(id).toString(QKeySequence::PortableText); };
    runs_->setHotkeyTexts(keyText(kHotkeyCtrlE), keyText(kHotkeyCtrlQ));
    const QString taken = bindings.takenSummary();
    if (!taken.isEmpty() && taken != takenShown_) {
        status_->showError(taken);
    } else if (taken.isEmpty() && (hintShown || (!takenShown_.isEmpty() && status_->text().contains(takenShown_)))) {
        status_->showKeyHint();
    }
    takenShown_ = taken;
}

void MainWindow::wireParts() {
    // The library's buttons.
    connect(ui_->pBtn_InstructionSaveAs, &QPushButton::clicked, library_.get(),
            &ScriptLibrary::on_pBtn_InstructionSaveAs_clicked);
    connect(ui_->pBtn_Loadrvx, &QPushButton::clicked, library_.get(), &ScriptLibrary::on_pBtn_Loadrvx_clicked);
    connect(ui_->pBtn_ExplainTxt, &QPushButton::clicked, library_.get(), &ScriptLibrary::on_pBtn_ExplainTxt_clicked);

    // A run's dialog needs the window on the screen; refresh reads the script again.
    connect(runs_.get(), &RunController::dialogOpening, this, &MainWindow::ShowSoftWindow);
    runs_->setRefreshSource([this](RunSource& source) {
        QString text;
        if (fileRunMode_) {
            ReadScriptFile(startupValues().launchArgument, text); // the file a file run came from
        } else {
            // The list is the editor's text from now on, whatever the run began with.
            text = ui_->tEdt_ExecuteText->toPlainText();
            source = {{library_->currentScriptFile(), 1}, true};
        }
        return text;
    });
    // The editor's marks of a run.
    connect(runs_.get(), &RunController::runBeginning, editor_.get(), &EditorController::clearLineMarks);
    connect(runs_.get(), &RunController::editorLineFailed, editor_.get(), &EditorController::markErrorLine);

    // What the hotkeys ask for.
    connect(hotkeys_.get(), &HotkeyPanel::pointerPosition, editor_.get(), &EditorController::insertAtCaret);
    connect(hotkeys_.get(), &HotkeyPanel::status, this, [this](const QString& html) { status_->show(html); });
    connect(hotkeys_.get(), &HotkeyPanel::runEditorScript, this, [this] {
        // Disabled while a script runs: nothing happens then. While the last run is stopping, the text runs
        // from its top once that run has ended.
        if (runs_->runPhase() == RunController::RunPhase::Stopping)
            on_pBtn_ExecuteInstruction_clicked();
        else
            ui_->pBtn_ExecuteInstruction->click();
    });
    connect(hotkeys_.get(), &HotkeyPanel::stopRun, this, [this] {
        runs_->StopInstructionRun();
        if (runs_->runPhase() != RunController::RunPhase::Stopping) status_->showKeyHint();
    });
    connect(hotkeys_.get(), &HotkeyPanel::stopFileRun, runs_.get(), &RunController::StopInstructionRun);
    connect(hotkeys_.get(), &HotkeyPanel::showWindow, this, &MainWindow::showOnUsersBehalf);
    connect(hotkeys_.get(), &HotkeyPanel::runClipboard, this, [this] {
        if (runs_->runPhase() != RunController::RunPhase::Running) runClipboardScript();
    });
    connect(hotkeys_.get(), &HotkeyPanel::inspectorKey, this, [this](int id) {
        if (helpers_) helpers_->inspectorHotkey(id);
    });
    // During a run: that run stops, and this file runs from its top once it has ended.
    connect(hotkeys_.get(), &HotkeyPanel::runScriptFile, this, [this](const QString& path, const QString& text) {
        runs_->StartInstructionRun(text, fileRunSource(path));
    });
}

void MainWindow::addDebugger() {
    debugger_ = std::make_unique<DebuggerPanel>(*runs_, *editor_, *status_, *this);
    // Below the output pane, which gives it part of its height.
    auto* column = new QSplitter(Qt::Vertical, ui_->wgt_EditPanel);
    column->setObjectName(QStringLiteral("spl_OutputDebugger"));
    column->setChildrenCollapsible(false);
    delete ui_->hLayout_EditPanel->replaceWidget(ui_->tEdt_Printf, column); // the pane's old place is ours to end
    column->addWidget(ui_->tEdt_Printf);
    column->addWidget(debugger_->widget());
    // Shares kept as the window grows; the user may drag the handle.
    column->setStretchFactor(0, 1);
    column->setStretchFactor(1, 1);
    column->setSizes({1000, 1000});
    connect(debugger_.get(), &DebuggerPanel::windowWanted, this, [this] {
        if (!isVisible() || isMinimized()) ShowSoftWindow();
    });
}

RunSource MainWindow::fileRunSource(const QString& path) const {
    return {{path, 1}, library_->showsUnchanged(path)};
}

QPushButton* MainWindow::runButton() const {
    return ui_->pBtn_ExecuteInstruction;
}

QTextEdit* MainWindow::editor() const {
    return ui_->tEdt_ExecuteText;
}

void MainWindow::on_pBtn_ExecuteInstruction_clicked() {
    const QString untrimmed = ui_->tEdt_ExecuteText->toPlainText();
    const QString text = untrimmed.trimmed();
    applyOemTitleCommand(text);
    const bool saved = library_->saveBeforeRun();
    runs_->StartInstructionRun(text, EditorRunSource(untrimmed, library_->currentScriptFile()));
    if (!saved) library_->showSaveFailure(); // the run starts anyway; the status line says so
}

void MainWindow::runClipboardScript() {
    const QString text = ClipboardScriptText(ClipboardText(desktop_));
    // The editor's whole text, copied: its lines are the editor's.
    const bool editors = !text.trimmed().isEmpty() && text == ui_->tEdt_ExecuteText->toPlainText();
    runs_->StartInstructionRun(text, editors ? RunSource{{library_->currentScriptFile(), 1}, true} : RunSource{});
}

void MainWindow::on_lEdt_RunRbFile_returnPressed() {
    const QString path =
        QDir::toNativeSeparators(ScriptFolder() + ui_->lEdt_RunRbFile->text() + QStringLiteral(".rvx"));
    QString text;
    if (FileExists(desktop_, path)) {
        // A name with wildcards may pass the existence test without naming one file: run only what opens.
        if (ReadScriptFile(path, text)) {
            runs_->StartInstructionRun(text, fileRunSource(path));
            hideToTray(); // the script runs with the window out of the way
        }
    } else {
        QMessageBox::about(this, QStringLiteral("注意："), QStringLiteral("文件不存在!"));
    }
    ui_->lEdt_RunRbFile->clear();
}

void MainWindow::showOnUsersBehalf() {
    ShowSoftWindow();
    ui_->lEdt_RunRbFile->setFocus(Qt::OtherFocusReason);
    activateOnUsersBehalf();
}

// A hotkey reaches the program past its toolkit, whose activation request then carries an older time than the
// user's last key in the focused window: a window manager that prevents focus stealing may refuse it. The
// hotkey is the user's own request, so a window still not active a moment later asks again on the user's behalf.
void MainWindow::activateOnUsersBehalf() {
    QTimer::singleShot(kActivationCheckMs, this, [this] {
        if (!isVisible() || isActiveWindow()) return;
        platform::Windows& windows = desktop_.windows();
        if (windows.showWindow(static_cast<platform::WindowId>(winId())).ok()) return;
        // A desktop whose windows the toolkit does not know by its own ids (Wayland): by the window's title.
        platform::WindowId own = 0;
        if (windows.findWindow(windowTitle().toStdString(), own).ok() && own) windows.showWindow(own);
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (library_) library_->windowShown();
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
    settings_->store(QStringLiteral("OEMVersion"), name);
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
    hotkeys_->registerFileRunStop();
    QString text;
    const QString path = startupValues().launchArgument;
    ReadScriptFile(path, text); // a folder or unreadable file runs as an empty script
    runs_->StartInstructionRun(text, {{path, 1}, false});
}
