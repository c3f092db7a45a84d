// The program's only top-level window: the script editor, output pane, script library and settings page;
// it owns the instruction thread, starts and stops runs, and receives the thread's signals.
#pragma once

#include "exec/qinstructionthread.h"
#include "shell/edithistory.h"
#include "shell/hotkeys.h"

#include <QDialog>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <QTimer>
#include <QSystemTrayIcon>

namespace platform {
class Platform;
}
namespace Ui {
class MainWindow;
}
class QCheckBox;
class QLineEdit;
class QTextEdit;
class QPushButton;
class ScriptHighlighter;
class SystemTray;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(platform::Platform& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The only way runs start and stop.
    void StartInstructionRun(const QString& text);
    void StopInstructionRun();

    // Shows plain script text coloured in the editor, without taking it for a user edit.
    void HighlightInstructions(QTextEdit* editor, const QString& text);

    // --- for the hotkey and integration side, and for tests --------------------------------
    Ui::MainWindow* form() const { return ui_; }
    QInstructionThread& instructionThread() { return thread_; }
    QPushButton* runButton() const;
    QTextEdit* editor() const;
    SystemTray* tray() const { return tray_; }
    EditHistory& editHistory() { return history_; }
    QString currentScriptFile() const { return currentScriptFile_; }
    void setCurrentScriptFile(const QString& path) { currentScriptFile_ = path; }
    QString scriptFolder() const; // program directory + "RVXFiles/"
    QString settingsText() const { return settingsText_; }
    bool fileRunMode() const { return fileRunMode_; }
    QSize startupSize() const { return startupSize_; }
    // The rich-text hint of the program's keys shown in the status line.
    static QString KeyHintText();

    // Receivers of the thread's signals, connected by StartInstructionRun (they are not slots, so that the
    // form's connection by name does not look for objects of these names).
    void on_ShowDisposingFile(QString text);
    void on_Signal_Printf(QString printfStr);
    void on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str);
    void on_Signal_Input(QString tipsStr, QString passwordModel);
    void on_ClipboardSetText(QString clipboardText);
    void on_signal_ExecuteInstructionFinish();
    void on_Signal_StepNum(int sNum);
    void on_Signal_RefreshInstructions();

public slots:
    void ShowSoftWindow();
    void SystemTrayActivated(QSystemTrayIcon::ActivationReason reason);

    void SaveRbFile();
    void on_pBtn_ExecuteInstruction_clicked();
    void on_lEdt_RunRbFile_returnPressed();
    void on_tEdt_ExecuteText_textChanged();

    void on_pBtn_InstructionSaveAs_clicked();
    void on_cmBox_LoadInstruction_activated(const QString& text);
    void on_pBtn_ExplainTxt_clicked();
    void on_pBtn_Loadrvx_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startFileRun();
    void onHotkey(int id);
    void restoreGeometryFromSettings();
    void applyTitle(const QString& oemName);
    void applyOemTitleCommand(const QString& trimmedText);
    void loadDefaultScript();
    void rescanScriptFolder(bool skipKnownNames);
    void restoreHistoryEntry(const EditHistory::Entry& entry);
    void reindentEditor();
    void commentOutSelection();
    void connectEditorChanges();
    void disconnectEditorChanges();

    platform::Platform& desktop_;
    Ui::MainWindow* ui_ = nullptr;
    QInstructionThread thread_;
    SystemTray* tray_ = nullptr;
    ScriptHighlighter* highlighter_ = nullptr;
    EditHistory history_;
    bool fileRunMode_ = false;
    bool fileRunErrorShown_ = false;
    // Tray animation: the latest step reported and the one on show, redrawn at most every interval.
    static constexpr int kStepIconIntervalMs = 40;
    QTimer stepIconTimer_;
    int latestStep_ = 0;
    int shownStep_ = -1;
    std::array<QIcon, 4> stepIcons_; // loaded once
    void showStepIcon();
    QString runSourcePath_;     // the file a file-run came from; refresh re-reads it
    QPointer<QDialog> scriptDialog_; // the message box or input dialog a run has open, if any
    QString currentScriptFile_; // the file the editor's text belongs to
    QString settingsText_;      // the settings file as read at start
    QSize startupSize_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;

    // --- system-wide hotkeys (shell/hotkeys.cpp) and desktop-integration options (shell/integrationoptions.cpp)
public slots:
    void on_cBox_KeyToPerform_1_clicked();
    void on_cBox_KeyToPerform_2_clicked();
    void on_cBox_KeyToPerform_3_clicked();
    void on_cBox_KeyToPerform_4_clicked();
    void on_cBox_KeyToPerform_5_clicked();
    void on_cBox_KeyToPerform_6_clicked();
    void on_cBox_KeyToPerform_7_clicked();
    void on_cBox_KeyToPerform_8_clicked();
    void on_cBox_KeyToPerform_9_clicked();
    void on_cBox_KeyToPerform_0_clicked();
    void on_cBox_AutoRun_clicked();
    void on_cBox_RbFileRun_clicked();
    void on_cBox_ExecuteAtOnce_clicked();
    void on_pBtn_ExecuteAtOnce_clicked();
    void on_pBtn_FixedSoftPosition_clicked();
    void on_pBtn_KeyToPerform_1_clicked();
    void on_pBtn_KeyToPerform_2_clicked();
    void on_pBtn_KeyToPerform_3_clicked();
    void on_pBtn_KeyToPerform_4_clicked();
    void on_pBtn_KeyToPerform_5_clicked();
    void on_pBtn_KeyToPerform_6_clicked();
    void on_pBtn_KeyToPerform_7_clicked();
    void on_pBtn_KeyToPerform_8_clicked();
    void on_pBtn_KeyToPerform_9_clicked();
    void on_pBtn_KeyToPerform_0_clicked();

private:
    // Digit hotkeys by index: 0 ... 8 for Ctrl+1 ... Ctrl+9, 9 for Ctrl+0.
    void runDigitHotkeyFile(int index);
    void switchDigitHotkey(int index);
    void chooseDigitHotkeyFile(int index);
    QCheckBox* digitCheckBox(int index) const;
    QLineEdit* digitLineEdit(int index) const;
    QString chooseScriptFile();
    HotkeyRelease hotkeyRelease_{desktop_}; // last member: releases the hotkeys when the window goes
};
