// The script library: the folder "RVXFiles" beside the program, its list of script names, and the
// editor's current script file, saved only when its text has changed, in the code page it was read in;
// with the copy of unsaved editor text that a window ended before saving offers back at the next start.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class Platform;
}
class EditorController;
class EditorRecovery;
class QComboBox;
class QTextCodec;
class QWidget;
class SettingWriter;
class StatusLine;
struct RecoveryCopy;

// The names the library lists for the files of folder: "default" first when "default.rvx" exists, then the
// base names (up to the first ".") of the other ".rvx" files (any letter case), sorted by name.
QStringList ScriptLibraryNames(const QString& folder);

// The name Save as writes: ".rvx" is added to a name without an extension.
QString WithScriptExtension(const QString& chosenPath);

// Creates the "Learn" folder and puts into it the user guide with its pictures and the example scripts
// (examples/) of the shipped folder that it lacks; what the user changed there stays. Nothing is copied when
// the two are one.
void EnsureLearnFolder(const QString& folder, const QString& shippedFolder);

// The script folder: program directory + "RVXFiles/".
QString ScriptFolder();
// Asks for a script file to open, starting in the script folder; empty when cancelled.
QString ChooseScriptFile();

class ScriptLibrary : public QObject {
    Q_OBJECT
public:
    ScriptLibrary(platform::Platform& desktop, QComboBox& list, EditorController& editor, StatusLine& status,
                  SettingWriter& settings, QWidget* window);
    ~ScriptLibrary() override;

    // Keeps a copy of unsaved editor text in the file at path from now on; a copy an earlier window left
    // there is held until it has been offered (windowShown).
    void keepRecoveryCopies(const QString& path);
    // The window is on the screen: a copy waiting to be offered is offered now.
    void windowShown();

    // Shows "default.rvx" of the script folder in the editor and lists the folder's scripts.
    void loadDefaultScript();
    // Adds the script folder's names to the list; with skipKnownNames, only those it lacks.
    void rescanScriptFolder(bool skipKnownNames);

    QString currentScriptFile() const { return currentScriptFile_; }
    void setCurrentScriptFile(const QString& path);
    // The editor shows the file at path as it was last read or written (so the lines of a run of that file are
    // the editor's lines).
    bool showsUnchanged(const QString& path) const;
    // Before a run from the editor: the text is written to the current script file when it has changed.
    // False when that write failed (the run starts anyway; showSaveFailure says it afterwards).
    bool saveBeforeRun();
    void showSaveFailure();

    // Ctrl+S.
    void SaveRbFile();
    void on_pBtn_InstructionSaveAs_clicked();
    void on_cmBox_LoadInstruction_activated(const QString& text);
    void on_pBtn_Loadrvx_clicked();
    void on_pBtn_ExplainTxt_clicked();

    // The user changed the editor's text: the status line marks the script as being edited.
    void editorEdited();
    // The editor's text changed in another way: whether it is saved is looked at again.
    void noteUnsavedText();

private:
    void takeScriptFile(const QString& path, QTextCodec* codec);
    bool scriptChanged() const;
    bool saveCurrentScript();
    void showSaveFailure(const QString& path);
    void offerRecoveredText();
    void restoreRecoveredText(const RecoveryCopy& copy);
    QString editorText() const;

    platform::Platform& desktop_;
    QComboBox& list_;
    EditorController& editor_;
    StatusLine& status_;
    SettingWriter& settings_;
    QWidget* window_;
    QString currentScriptFile_;         // the file the editor's text belongs to
    QTextCodec* scriptCodec_ = nullptr; // the code page it was read in (null: the local one)
    QString savedPath_;                 // the file and editor text as last read or written
    QString savedText_;
    // The copy of unsaved editor text (shell/editorrecovery.h): kept while the text differs from what was last
    // read or written, offered back at the next start. Null until keepRecoveryCopies (a file run keeps none).
    EditorRecovery* recovery_ = nullptr;
    bool recoveryOfferPending_ = false; // a copy waits to be offered when the window is first shown
};
