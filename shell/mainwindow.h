// The program's only top-level window: it builds the form and the parts that work on it (the runs, the script
// library, the editor, the hotkeys, the settings page), wires them together, and keeps the window itself:
// its start, its geometry and title, hiding to the tray and coming back.
#pragma once

#include "shell/runcontroller.h"

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <memory>

namespace platform {
class Platform;
}
namespace Ui {
class MainWindow;
}
class DebuggerPanel;
class DesktopHelpers;
class EditorController;
class HotkeyPanel;
class HotkeySettings;
class QPushButton;
class QTextEdit;
class ScriptLibrary;
class SettingWriter;
class SettingsPage;
class StatusLine;
class SystemTray;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(platform::Platform& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- the parts, for one another's wiring and for tests ----------------------------------------
    Ui::MainWindow* form() const { return ui_; }
    RunController& runs() { return *runs_; }
    QInstructionThread& instructionThread() { return runs_->thread(); }
    ScriptLibrary& library() { return *library_; }
    EditorController& editorController() { return *editor_; }
    HotkeyPanel& hotkeyPanel() { return *hotkeys_; }
    SettingsPage& settingsPage() { return *settingsPage_; }
    StatusLine& statusLine() { return *status_; }
    QPushButton* runButton() const;
    QTextEdit* editor() const;
    SystemTray* tray() const { return tray_; }
    DesktopHelpers* helpers() const { return helpers_; }        // null in a file run
    DebuggerPanel* debugger() const { return debugger_.get(); } // null in a file run
    QString settingsText() const { return settingsText_; }
    bool fileRunMode() const { return fileRunMode_; }
    QSize startupSize() const { return startupSize_; }

public slots:
    void ShowSoftWindow();
    void SystemTrayActivated(QSystemTrayIcon::ActivationReason reason);

    // The run button (Ctrl+E clicks it): the editor's text, trimmed, saved to the current script and run.
    void on_pBtn_ExecuteInstruction_clicked();
    void on_lEdt_RunRbFile_returnPressed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void wireParts();
    void addDebugger();
    // Where a run of a file's text comes from: the editor's text when the editor shows that file unchanged.
    RunSource fileRunSource(const QString& path) const;
    void startFileRun();
    bool trayShown() const; // the tray icon is there to bring the window back
    void hideToTray();      // hidden when the tray can bring it back, else minimised
    void showOnUsersBehalf();
    void runClipboardScript(); // Ctrl+W
    void activateOnUsersBehalf();
    void restoreGeometryFromSettings();
    void placeOnceFramed(const QPoint& framePosition, const QSize& clientSize);
    void applyTitle(const QString& oemName);
    void applyOemTitleCommand(const QString& trimmedText);

    platform::Platform& desktop_;
    Ui::MainWindow* ui_ = nullptr;
    bool fileRunMode_ = false;
    SystemTray* tray_ = nullptr;
    DesktopHelpers* helpers_ = nullptr;
    QString settingsText_; // the settings file as read at start
    QSize startupSize_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // The parts, made in this order and ended in the reverse one (the runs last but the status line).
    std::unique_ptr<StatusLine> status_;
    std::unique_ptr<SettingWriter> settings_;
    std::unique_ptr<RunController> runs_;
    std::unique_ptr<EditorController> editor_;
    std::unique_ptr<ScriptLibrary> library_;
    std::unique_ptr<SettingsPage> settingsPage_;
    std::unique_ptr<HotkeyPanel> hotkeys_;
    std::unique_ptr<DebuggerPanel> debugger_;
    std::unique_ptr<HotkeySettings> hotkeySettings_; // null in a file run
    // The key hint, the run button and the status line with the hotkeys in force; taken: the summary of the keys
    // other programs hold as the status line shows it last.
    void showHotkeysInForce();
    QString takenShown_;
};
