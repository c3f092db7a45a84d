// Starts the program's real binary (or another program) for a test: arguments, added and removed environment,
// working folder and standard input, and collects its exit code and output within a time limit. With
// RENDAVOXIL_TEST_WINE (wine's loader) and RENDAVOXIL_TEST_WINDOWS_PROGRAM (Rendavoxil.exe) set, "the program's
// binary" is the Windows program under wine, and its line ends (CR LF) read as LF.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// Output of one run of the program binary.
struct ConsoleResult {
    int exitCode = -1; // -1: crashed or timed out
    bool timedOut = false;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as written, for output in another code page
};

// The Windows program under wine, when the environment names both. It runs as on a Chinese Windows system: wine's
// ANSI code page is 936 (wine takes it from LC_ALL), and the scripts it runs are saved in GBK, as that system's
// editors save them.
struct WindowsProgram {
    QString wine = qEnvironmentVariable("RENDAVOXIL_TEST_WINE");
    QString program = qEnvironmentVariable("RENDAVOXIL_TEST_WINDOWS_PROGRAM");
    bool used() const { return !wine.isEmpty() && !program.isEmpty(); }
    static constexpr char kLocale[] = "zh_CN.GBK";
};

// A script's text as the system of the program under test saves it: GBK for the Windows program, UTF-8 here.
QByteArray ScriptFileBytes(const QString& text);

// A path of this system as the Windows program names it: on wine's drive Z:, with backslashes.
QString WinePath(const QString& path);

struct ProgramOptions {
    QString program; // empty: the program's binary of this build (or the Windows program)
    QStringList arguments;
    QMap<QString, QString> environment; // added to (or replacing in) the test's own environment
    QStringList unset;                  // taken out of the test's own environment
    QString workingDirectory;           // empty: the test's own
    QByteArray standardInput;           // written, then the channel is closed
    QString standardInputFile;          // read from instead (/dev/zero, say), when not empty
};

class ProgramRun {
public:
    explicit ProgramRun(const ProgramOptions& options);
    ~ProgramRun();
    // Waits for the end; past the limit the program is killed and the result says so.
    ConsoleResult finish(int timeoutMs);
    QProcess& process() { return *process_; }

private:
    std::unique_ptr<QProcess> process_;
    bool windows_ = false; // the Windows program under wine
};

ConsoleResult RunProgram(const ProgramOptions& options, int timeoutMs = 60000);

// For the programs of a Wayland desktop: under the sanitizers the leaks of Qt's Wayland platform are told by the
// library they come from, which only the slow unwinder reaches through libwayland-client (tools/lsan.supp).
void UnwindSlowlyUnderSanitizers(QProcessEnvironment& environment);

// The lines of a console run's errors without the "PATH:LINE: " a line error begins with, where PATH ends with
// the script's file name (the Windows program may write the path its own way); line, when given, receives the
// first such line's number, -1 when none had it.
QStringList ConsoleErrorTexts(const QString& err, const QString& scriptPath, int* line = nullptr);
