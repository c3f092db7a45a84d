// A program directory of its own in a temporary folder and a window opened on it, over the recording
// desktop whose existence test looks at the real files.
#pragma once

#include "platform/fake/fakeplatform.h"
#include "runtime/startupvalues.h"
#include "shell/editorcontroller.h"
#include "shell/mainwindow.h"
#include "shell/scriptlibrary.h"
#include "shell/statusline.h"
#include "support/scriptharness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <glob.h>
#include <memory>
#include <sys/wait.h>

class FilesDesktop : public platform::fake::FakePlatform {
public:
    bool pathExists(const std::string& pattern) override {
        if (pattern.empty()) return false;
        glob_t found{};
        const bool any = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        return any;
    }
    // Commands run for real, to their end before the call returns: a statement that a stop cannot cut short.
    std::unique_ptr<platform::RunningCommand> startCommand(const std::string& commandLine) override {
        const int status = std::system(commandLine.c_str());
        commandExitCode = status == -1 ? -1 : WEXITSTATUS(status);
        return FakePlatform::startCommand(commandLine);
    }
    std::vector<std::string> hotkeys() const {
        std::vector<std::string> list;
        for (const std::string& call : calls())
            if (call.rfind("registerHotkey", 0) == 0) list.push_back(call);
        return list;
    }
};

struct ProgramHome {
    QTemporaryDir dir;
    QString path(const QString& relative = QString()) const { return dir.path() + QLatin1Char('/') + relative; }
    QString write(const QString& relative, const QByteArray& bytes) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return file;
    }
    QByteArray read(const QString& relative) const {
        QFile in(path(relative));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
};

inline std::unique_ptr<MainWindow> OpenWindow(const ProgramHome& home, FilesDesktop& desktop,
                                              const QString& launchArgument = QString()) {
    UseProgramDirectory(home.path(), QString(), launchArgument);
    auto window = std::make_unique<MainWindow>(desktop);
    window->instructionThread().setStartDelay(0);
    return window;
}

// Chooses a file in the program's own file dialog, as if typed into its name field.
inline void ChooseFile(QWidget* fileDialog, const QString& path) {
    fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    QMetaObject::invokeMethod(fileDialog, "accept");
}

// Answers the modal dialogs that open from now on, one handler each, in order.
class DialogAnswers : public QObject {
public:
    explicit DialogAnswers(QList<std::function<void(QWidget*)>> handlers) : handlers_(std::move(handlers)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_ || handlers_.isEmpty()) return;
            last_ = modal;
            seen.append(modal->windowTitle());
            handlers_.takeFirst()(modal);
        });
        timer_.start(50);
    }
    QStringList seen; // titles of the dialogs answered

private:
    QList<std::function<void(QWidget*)>> handlers_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};
