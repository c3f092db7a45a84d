// The program's only top-level window: the script editor, output pane, script library and settings page;
// it owns the instruction thread, starts and stops runs, and receives the thread's signals.
#pragma once

#include "exec/qinstructionthread.h"
#include "shell/edithistory.h"
#include "shell/errorline.h"
#include "shell/hotkeys.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <array>
#include <memory>

namespace platform {
class Platform;
}
namespace Ui {
class MainWindow;
}
class QCheckBox;
class QMenu;
class QTextCodec;
class QLineEdit;
class QTextEdit;
class QPushButton;
class DesktopHelpers;
class EditorRecovery;
struct RecoveryCopy;
class OutputPane;
class ScriptHighlighter;
class SystemTray;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(platform::Platform& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The only way runs start and stop. A start while a run goes on stops that run and runs text from its
    // first statement once the thread has ended; a stop shows "stopping" until then. source says where the
    // text comes from, for the places its errors name.
    void StartInstructionRun(const QString& text, const RunSource& source = {});
    void StopInstructionRun();

    enum class RunPhase { Idle, Running, Stopping };
    RunPhase runPhase() const { return runPhase_; }
    // The run whose signals the window takes; signals of earlier runs are dropped.
    int currentRunId() const { return runId_; }
    static QString StoppingText();

    // Shows plain script text coloured in the editor, without taking it for a user edit.
    void HighlightInstructions(QTextEdit* editor, const QString& text);

    // --- for the hotkey and integration side, and for tests --------------------------------
    Ui::MainWindow* form() const { return ui_; }
    QInstructionThread& instructionThread() { return thread_; }
    QPushButton* runButton() const;
    QTextEdit* editor() const;
    SystemTray* tray() const { return tray_; }
    DesktopHelpers* helpers() const { return helpers_; } // null in a file run
    EditHistory& editHistory() { return history_; }
    // The editor's context menu, its undo and redo over the edit history; the caller owns it.
    QMenu* createEditorMenu();
    QString currentScriptFile() const { return currentScriptFile_; }
    void setCurrentScriptFile(const QString& path) {
        currentScriptFile_ = path;
        scriptCodec_ = nullptr;
    }
    QString scriptFolder() const; // program directory + "RVXFiles/"
    QString settingsText() const { return settingsText_; }
    bool fileRunMode() const { return fileRunMode_; }
    QSize startupSize() const { return startupSize_; }
    // The rich-text hint of the program's keys shown in the status line.
    static QString KeyHintText();

    // Receivers of the thread's signals, connected by StartInstructionRun (they are not slots, so that the
    // form's connection by name does not look for objects of these names). Each drops what a run other
    // than the current one sent.
    void on_ShowDisposingFile(QString text, int runId);
    void on_Signal_LineError(int statementNumber, QString sourceFile, int sourceLine, int runId);
    void on_Signal_Printf(int runId);
    void on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str, int runId);
    void on_Signal_Input(QString tipsStr, QString passwordModel, int runId);
    void on_ClipboardSetText(QString clipboardText);
    void on_signal_ExecuteInstructionFinish(int runId);
    void on_Signal_StepNum(int sNum, int runId);
    void on_Signal_RefreshInstructions(int runId);
    // What the desktop asks its user while the run waits, in the status line; an empty text puts back what was
    // there before.
    void on_Signal_Notice(QString text, int runId);
    // Puts the output gathered so far into the pane at once.
    void flushOutput();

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
    void showEvent(QShowEvent* event) override;

private:
    void startFileRun();
    bool trayShown() const;  // the tray icon is there to bring the window back
    void hideToTray();       // hidden when the tray can bring it back, else minimised
    QWidget* dialogParent(); // the parent of the boxes a run opens
    void onHotkey(int id);
    void activateOnUsersBehalf();
    void restoreGeometryFromSettings();
    void placeOnceFramed(const QPoint& framePosition, const QSize& clientSize);
    void applyTitle(const QString& oemName);
    void applyOemTitleCommand(const QString& trimmedText);
    void loadDefaultScript();
    void rescanScriptFolder(bool skipKnownNames);
    void restoreHistoryEntry(const EditHistory::Entry& entry);
    bool editorShowsHistory() const; // the editor shows the history's current entry (not a loaded text)
    void undoEdit();                 // Ctrl+Z and the editor menu's undo
    void redoEdit();                 // Ctrl+Y and its redo
    void showEditorMenu(const QPoint& position);
    void reindentEditor();
    void commentOutSelection();
    void connectEditorChanges();
    void disconnectEditorChanges();

    platform::Platform& desktop_;
    Ui::MainWindow* ui_ = nullptr;
    QInstructionThread thread_;
    SystemTray* tray_ = nullptr;
    DesktopHelpers* helpers_ = nullptr;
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
    void showIdleControls();
    // Sets the status line (and drops the tooltip of an elided error shown before).
    void showStatus(const QString& html);
    RunPhase runPhase_ = RunPhase::Idle;
    int runId_ = 0;
    bool startPending_ = false; // a start asked for while the last run was still ending
    QString pendingText_;
    RunSource pendingSource_;
    RunSource runSource_;  // where the current run's list comes from
    QString noticeShown_;  // the status line while it shows the desktop's question
    QString beforeNotice_; // and what it showed before
    // Output reaches the pane a chunk at a time, at most every kOutputIntervalMs.
    static constexpr int kOutputIntervalMs = 40;
    QTimer outputTimer_;
    QElapsedTimer sinceOutput_;
    std::unique_ptr<OutputPane> outputPane_;
    QString runSourcePath_;             // the file a file-run came from; refresh re-reads it
    QPointer<QDialog> scriptDialog_;    // the message box or input dialog a run has open, if any
    QString currentScriptFile_;         // the file the editor's text belongs to
    QTextCodec* scriptCodec_ = nullptr; // the code page it was read in (null: the local one)
    QString savedPath_;                 // the file and editor text as last read or written
    QString savedText_;
    void takeScriptFile(const QString& path, QTextCodec* codec);
    // The copy of unsaved editor text (shell/editorrecovery.h): kept while the text differs from what was last
    // read or written, offered back at the next start.
    EditorRecovery* recovery_ = nullptr; // null in a file run
    bool recoveryOfferPending_ = false;  // a copy waits to be offered when the window is first shown
    void noteUnsavedText();
    void offerRecoveredText();
    void restoreRecoveredText(const RecoveryCopy& copy);
    bool scriptChanged() const;
    bool saveCurrentScript();
    void showSaveFailure(const QString& path);
    QString settingsText_; // the settings file as read at start
    QSize startupSize_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;

    // --- system-wide hotkeys (shell/hotkeys.cpp) and desktop-integration options (shell/integrationoptions.cpp)
public slots:
    void on_cBox_AutoRun_clicked();
    void on_cBox_RbFileRun_clicked();
    void on_cBox_ExecuteAtOnce_clicked();
    void on_pBtn_ExecuteAtOnce_clicked();
    void on_pBtn_FixedSoftPosition_clicked();

private:
    // The digit hotkeys' rows of the settings page, by index: 0 ... 8 for Ctrl+1 ... Ctrl+9, 9 for Ctrl+0.
    struct DigitRow {
        QPushButton* choose = nullptr; // chooses the file
        QLineEdit* path = nullptr;     // the file Ctrl+digit runs
        QCheckBox* enabled = nullptr;  // the hotkey is on
    };
    std::array<DigitRow, 10> digitRows_;
    void setUpDigitRows(); // finds the rows in the form and connects their clicks
    void runDigitHotkeyFile(int index);
    void switchDigitHotkey(int index);
    void chooseDigitHotkeyFile(int index);
    QString chooseScriptFile();
    // Writes one line of the settings file; the window says so when it could not be written.
    void storeSetting(const QString& key, const QString& value);
    HotkeyRelease hotkeyRelease_{desktop_}; // last member: releases the hotkeys when the window goes
};
