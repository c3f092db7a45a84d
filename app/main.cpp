// Process entry: start-up values, the instance rule, the start mode, then the window or a console run.
#include "app/clipboardhandover.h"
#include "app/commandline.h"
#include "app/consolerun.h"
#include "app/consoletext.h"
#include "app/platformreport.h"
#include "app/scriptargument.h"
#include "platform/platform.h"
#include "platform/startingconsole.h"
#include "runtime/filenames.h"
#include "runtime/localcodec.h"
#include "runtime/shippedfiles.h"
#include "runtime/startupvalues.h"
#include "shell/chineseinterface.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Arguments are file names (or options): the system's file-name encoding, never the script code page.
QStringList argumentsOf(int argc, char** argv) {
    QStringList list;
    for (const std::string& argument : platform::processArguments(argc, argv))
        list.append(FileNameFromSystem(QByteArray::fromStdString(argument)));
    return list;
}

void print(FILE* stream, const QString& text) {
    WriteConsoleText(stream, text);
}

QString executablePath(platform::Platform& desktop, const QString& argumentZero) {
    const QString resolved = FileNameFromSystem(QByteArray::fromStdString(desktop.folders().executablePath()));
    return resolved.isEmpty() ? QFileInfo(argumentZero).absoluteFilePath() : resolved;
}

// Said when a start needs the desktop and none answers.
QString noDesktopMessage(const platform::Platform& desktop) {
    const bool wayland = desktop.desktopName().rfind("Wayland", 0) == 0;
    return wayland ? QStringLiteral("rendavoxil: 无法连接到图形桌面 (%1)，请检查 WAYLAND_DISPLAY，"
                                    "或用 --console 运行脚本文件。\n")
                         .arg(QString::fromStdString(desktop.desktopName()))
                   : QStringLiteral("rendavoxil: 无法连接到图形桌面 (X 服务器)，请设置 DISPLAY，"
                                    "或用 --console 运行脚本文件。\n");
}

// --gnome-extension: the desktop shell's extension that some services need, installed and switched on.
int EnableShellExtension(platform::Platform& desktop, int& argc, char** argv) {
    // The session bus that the extension's settings and the shell are reached on needs an application object.
    QCoreApplication app(argc, argv);
    std::string report;
    const platform::Result done =
        desktop.integration().enableShellExtension(desktop.folders().executablePath(), report);
    if (done == platform::Status::NotAvailable) {
        print(stderr, QStringLiteral("rendavoxil: 这个桌面(%1)的服务不需要 shell 扩展\n")
                          .arg(QString::fromStdString(desktop.desktopName())));
        return 2;
    }
    const QString text = QString::fromStdString(report) + QLatin1Char('\n');
    print(done.ok() ? stdout : stderr, done.ok() ? text : QStringLiteral("rendavoxil: ") + text);
    return done.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kClipboardHolderArgument) == 0) return RunClipboardHolder(argc, argv);

    // A code page that cannot even write this message is refused before anything is written in it.
    const QString codePageProblem = LocalCodecProblem();
    if (!codePageProblem.isEmpty()) {
        std::fprintf(stderr, "rendavoxil: %s\n", codePageProblem.toUtf8().constData());
        return 2;
    }

    const CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    if (line.console || line.help || line.version) platform::useStartingConsole();
    if (line.help) {
        print(stdout, HelpText());
        return 0;
    }
    if (line.version) {
        print(stdout, VersionText());
        return 0;
    }

    const std::string choiceProblem = platform::desktopChoiceProblem();
    if (!choiceProblem.empty()) {
        print(stderr, QStringLiteral("rendavoxil: %1\n").arg(QString::fromStdString(choiceProblem)));
        return 2;
    }
    std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
    if (line.platform) {
        print(stdout, PlatformReport(*desktop));
        return 0;
    }
    if (line.shellExtension) return EnableShellExtension(*desktop, argc, argv);

    StartupValues start;
    start.launchArgument = line.launchArgument;
    start.programPath = executablePath(*desktop, line.programPath);
    start.programDirectory = ProgramDirectoryFor(
        start.programPath, FileNameFromSystem(QByteArray::fromStdString(desktop->folders().dataFolder())));
    start.shippedFolder = ShippedFilesFolder(start.programPath);
    start.console = line.console;

    if (line.console) {
        // The terminal is told why a script cannot run; nothing but a readable regular file is opened. A console
        // start is a script run whatever its argument (an unset variable in a shell line gives none), so it never
        // replaces the user's window.
        const QString problem = start.launchArgument.isEmpty()
                                    ? QStringLiteral("没有给出脚本文件 (--console 运行一个脚本文件)")
                                    : ScriptArgumentProblem(start.launchArgument);
        if (!problem.isEmpty()) {
            print(stderr, QStringLiteral("rendavoxil: %1\n").arg(problem));
            return 2;
        }
    }

    // A plain or autorun start replaces the user's window instance; script runs are never counted or ended.
    // A start that cannot open its window (no desktop) must not end the instance that can.
    const bool replacingStart =
        !line.console && (start.launchArgument.isEmpty() || start.launchArgument == QLatin1String("-autorun"));
    const bool desktopReachable = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || desktop->hasDesktop();
    if (replacingStart && !desktopReachable) {
        print(stderr, noDesktopMessage(*desktop));
        return 1;
    }
    bool endedEarlier = false;
    if (replacingStart && desktop->processes().claimWindowInstance(endedEarlier).ok() && endedEarlier)
        desktop->integration().refreshTrayArea();

    if (line.console || FileExists(*desktop, start.launchArgument)) start.fileRunFlag = 1;
    start.settingsFilePath = start.programDirectory + QString::fromLatin1(kSettingsFileName);
    setStartupValues(start);

    const bool consoleRun = line.console && start.fileRunFlag == 1;
    if (!desktopReachable) {
        if (!consoleRun) {
            print(stderr, noDesktopMessage(*desktop));
            return 1;
        }
        // Console runs work without a desktop; statements that need one report it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Qt wants a private runtime folder; sessions started by hand or by CI often have none.
    const std::string runtime = desktop->folders().runtimeFolder();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && !runtime.empty())
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    // The widgets draw without OpenGL, but the xcb plugin would load the GL driver to probe it: with Mesa's
    // software driver that is half the resident memory of a program that stays in the tray all day. The
    // plugin reads the variable when first asked about OpenGL, which is done here so that the variable can go
    // again: the programs that scripts start keep their GL. A value the user set is left alone.
    const bool skipGl = qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION");
    if (skipGl) qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The window on the desktop the services reach (an X client where they speak X11, even in a Wayland
    // session); gone again afterwards like the variable above, so that the programs scripts start choose their own.
    const std::string toolkit = desktop->toolkitPlatform();
    const bool chooseToolkit = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !toolkit.empty();
    if (chooseToolkit) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(toolkit));
    QApplication app(argc, argv);
    if (skipGl) {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    if (chooseToolkit) qunsetenv("QT_QPA_PLATFORM");
    app.setQuitOnLastWindowClosed(false);
    PrepareChineseInterface(app);
    if (consoleRun) {
        CreateProgramFolders(start.programDirectory); // the window makes them itself
        ConsoleRun run(*desktop, start.launchArgument);
        run.start();
        const int result = app.exec();
        HandClipboardOver(*desktop);
        return result;
    }
    auto window = std::make_unique<MainWindow>(*desktop);
    const int result = app.exec();
    HandClipboardOver(*desktop);
    window.reset();
    return result;
}
