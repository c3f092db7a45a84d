/*
 * Replaces the test process with bash running the desktop script, which gets the test's whole
 * command line, program name included.
 */
#include "privatedesktop.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <unistd.h>
#include <vector>

void EnsurePrivateDesktop(int argc, char** argv, bool tray) {
    if (qEnvironmentVariableIsSet("RVX_PRIVATE_DESKTOP")) return;
    // The variable survives execv, so the second run returns at once instead of starting another
    // desktop.
    setenv("RVX_PRIVATE_DESKTOP", "1", 1);
    setenv("RVX_DESKTOP_TRAY", tray ? "1" : "0", 1);
    static QByteArray script = QByteArray(RENDAVOXIL_SOURCE_DIR) + "/tools/with-desktop.sh";
    static QByteArray shell = "/bin/bash";
    std::vector<char*> arguments{shell.data(), script.data()};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(shell.constData(), arguments.data());
}
