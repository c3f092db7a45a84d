// Process entry: start-up values, the instance rule, the start mode, then the window or a console run.
#include "app/commandline.h"
#include "app/consolerun.h"
#include "runtime/localcodec.h"
#include "runtime/startupvalues.h"
#include "platform/platform.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(FromLocal8Bit(QByteArray(argv[i])));
    return list;
}

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = ToLocal8Bit(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

QString executablePath(const QString& argumentZero) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString resolved = self.symLinkTarget();
    return resolved.isEmpty() ? QFileInfo(argumentZero).absoluteFilePath() : resolved;
}

// Qt wants a private runtime folder; sessions started by hand or by CI often have none.
void ensureRuntimeDirectory() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray dir = "/tmp/runtime-" + QByteArray::number(getuid());
    mkdir(dir.constData(), 0700);
    struct stat info {};
    if (stat(dir.constData(), &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0)
        qputenv("XDG_RUNTIME_DIR", dir);
}

const QString kNoDesktopMessage = QStringLiteral("rendavoxil: 无法连接到图形桌面 (X 服务器)，请设置 DISPLAY，"
                                                 "或用 --console 运行脚本文件。\n");

} // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    if (line.help) {
        print(stdout, HelpText());
        return 0;
    }
    if (line.version) {
        print(stdout, VersionText());
        return 0;
    }

    std::unique_ptr<platform::Platform> desktop = platform::createPlatform();

    StartupValues start;
    start.launchArgument = line.launchArgument;
    start.programPath = executablePath(line.programPath);
    start.programDirectory = ProgramDirectoryFor(start.programPath);
    start.console = line.console;

    // A plain or autorun start replaces the running instance; a start with a script file never does. A
    // start that cannot open its window (no desktop) must not end the instance that can.
    const bool replacingStart = start.launchArgument.isEmpty() || start.launchArgument == QLatin1String("-autorun");
    const bool desktopReachable = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || desktop->hasDesktop();
    if (replacingStart && !desktopReachable) {
        print(stderr, kNoDesktopMessage);
        return 1;
    }
    if (replacingStart && desktop->countProcessesByName(kExecutableName) > 1) {
        desktop->terminateProcessByName(kExecutableName, true);
        desktop->refreshTrayArea();
    }

    if (FileExists(*desktop, start.launchArgument))
        start.fileRunFlag = 1;
    start.settingsFilePath = start.programDirectory + QString::fromLatin1(kSettingsFileName);
    setStartupValues(start);

    if (line.console && !start.launchArgument.isEmpty() && start.fileRunFlag == 0) {
        print(stderr, QStringLiteral("rendavoxil: 文件不存在: %1\n").arg(start.launchArgument));
        return 2;
    }

    const bool consoleRun = line.console && start.fileRunFlag == 1;
    if (!desktopReachable) {
        if (!consoleRun) {
            print(stderr, kNoDesktopMessage);
            return 1;
        }
        // Console runs work without a desktop; statements that need one report it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    ensureRuntimeDirectory();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (consoleRun) {
        ConsoleRun run(*desktop, start.launchArgument);
        run.start();
        return app.exec();
    }
    auto window = std::make_unique<MainWindow>(*desktop);
    const int result = app.exec();
    window.reset();
    return result;
}
