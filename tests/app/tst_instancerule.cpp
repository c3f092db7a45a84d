// The instance rule with real processes: a plain or "-autorun" start replaces the running instance, a
// start with a script file or any other argument does not. The test runs in a PID namespace of its
// own, so that the program instances of other tests and of the desktop are not seen or ended.
#include "support/privatedesktop.h"
#include "support/scriptharness.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

struct Instance {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    bool alive() const { return process->state() == QProcess::Running; }
};

} // namespace

class InstanceRule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replacement();

private:
    Instance start(const QStringList& arguments);
    // Alive after a settling pause in which a replacement, if any, would have happened.
    bool survives(Instance& instance);

    QTemporaryDir home_;
};

void InstanceRule::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server");
    if (qgetenv("RVX_PID_NAMESPACE") != "1")
        QSKIP("needs a PID namespace of its own (unshare)");
}

Instance InstanceRule::start(const QStringList& arguments) {
    Instance instance;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RENDAVOXIL_HOME", home_.path());
    instance.process->setProcessEnvironment(env);
    instance.process->start(RENDAVOXIL_BINARY, arguments);
    instance.process->waitForStarted(5000);
    return instance;
}

bool InstanceRule::survives(Instance& instance) {
    instance.process->waitForFinished(2500);
    return instance.alive();
}

void InstanceRule::replacement() {
    Instance first = start({});
    QVERIFY(survives(first));

    Instance second = start({});
    QVERIFY2(first.process->waitForFinished(5000), "the first instance was not replaced");
    QVERIFY(survives(second));

    // A script file start runs beside the window and replaces nothing.
    const QString script = WriteFile(home_.path(), "s.rvx", "printf(1)\n");
    Instance fileRun = start({script});
    QVERIFY(fileRun.process->waitForFinished(10000));
    QCOMPARE(fileRun.process->exitCode(), 0);
    QVERIFY(survives(second));

    Instance autorun = start({"-autorun"});
    QVERIFY2(second.process->waitForFinished(5000), "an autorun start did not replace the instance");
    QVERIFY(survives(autorun));

    // Letter case matters: "-AutoRun" is neither the autorun argument nor a file.
    Instance other = start({"-AutoRun"});
    QVERIFY(survives(other));
    QVERIFY(survives(autorun));

    for (Instance* i : {&autorun, &other}) {
        i->process->kill();
        i->process->waitForFinished(5000);
    }
}

// Runs the test again on an X server of its own (its windows must not take the focus from other tests)
// and inside "unshare --pid --fork --mount-proc" when it is not yet in a namespace.
int main(int argc, char** argv) {
    EnsurePrivateDesktop(argc, argv);
    // Only where namespaces may be made here (root, and a sandbox that allows it); otherwise the test skips.
    if (qgetenv("RVX_PID_NAMESPACE") != "1" && access("/usr/bin/unshare", X_OK) == 0 && geteuid() == 0 &&
        std::system("/usr/bin/unshare --pid --fork --mount-proc true >/dev/null 2>&1") == 0) {
        setenv("RVX_PID_NAMESPACE", "1", 1);
        std::vector<char*> args{const_cast<char*>("/usr/bin/unshare"), const_cast<char*>("--pid"),
                                const_cast<char*>("--fork"), const_cast<char*>("--mount-proc")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(args[0], args.data());
        unsetenv("RVX_PID_NAMESPACE"); // exec failed: run here and skip
    }
    QCoreApplication app(argc, argv);
    InstanceRule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancerule.moc"
