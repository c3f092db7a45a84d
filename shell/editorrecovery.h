// A copy of editor text that is not saved yet, kept beside the settings file so that a window that is ended
// (by a second start, a kill, a crash) loses nothing: written shortly after each change, removed once the text
// is saved, and read back at the next start to be offered.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

struct RecoveryCopy {
    QString text;
    QString scriptFile; // the file the text belongs to; empty when it has none yet
    QString codecName;  // the code page that file was read in; empty for the local one
};

class EditorRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int kWriteDelayMs = 500;

    // The copy lives in the file at path (a script file itself, with a first line that names its file).
    explicit EditorRecovery(const QString& path, QObject* parent = nullptr);

    QString path() const { return path_; }
    // The copy an earlier window left, if any.
    std::optional<RecoveryCopy> read() const;

    // The editor's text is not saved: written kWriteDelayMs after the first change not yet written, so that
    // typing on writes it at that pace.
    void keep(const RecoveryCopy& copy);
    // The text is saved (or there is none): the copy goes.
    void drop();
    // Writes a copy still waiting for its time.
    void flush();
    // While held (an earlier copy is being offered), nothing is written or removed.
    void hold(bool held) { held_ = held; }

private:
    void write();

    QString path_;
    QTimer delay_;
    std::optional<RecoveryCopy> waiting_;
    bool held_ = false;
    bool warned_ = false;
};
