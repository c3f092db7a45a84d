/*
 * Plants a default script that leaves a marker file, then sends Ctrl+E until that file shows the
 * script has run. The painted client's input is drained before each press, so the returned list
 * holds what came after the last one.
 */
#include "support/hotkeyrun.h"

#include "support/compositoruser.h"
#include "support/testprocess.h"

#include <QFile>
#include <QtTest>

QString WriteCtrlEScript(const CompositorUser& user) {
    const QString marker = user.workFolder() + "/ran.txt";
    const QByteArray script = QStringLiteral("filewrite(\"%1\",\"by ctrl e\",\"utf8\")\n").arg(marker).toUtf8();
    return user.writeFile(user.homeFolder() + "/RVXFiles/default.rvx", script).isEmpty() ? QString() : marker;
}

QStringList PressCtrlEUntilRun(CompositorUser& user, const QProcessEnvironment& session, TestProcess& painted,
                               const QString& marker) {
    QStringList received;
    // When marker exists beforehand nothing is pressed and the list stays empty.
    for (int attempt = 0; attempt < 5 && !QFile::exists(marker); ++attempt) {
        painted.takeInput();
        user.runScript("keyboard(\"ctrl+e\")\n", session);
        (void)QTest::qWaitFor([&] { return QFile::exists(marker); }, 3000);
        received = painted.takeInput();
    }
    return received;
}
