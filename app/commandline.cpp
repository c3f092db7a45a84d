#include "commandline.h"

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == 0)
            line.programPath = arg;
        else if (arg == QLatin1String("--console"))
            line.console = true;
        else if (arg == QLatin1String("--help"))
            line.help = true;
        else if (arg == QLatin1String("--version"))
            line.version = true;
        else
            rest.append(arg);
    }
    if (!rest.isEmpty())
        line.launchArgument = rest.first();
    return line;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: rendavoxil [--console] [-autorun | FILE.rvx]\n"
        "\n"
        "  (no argument)   open the window (a running instance is replaced)\n"
        "  -autorun        start hidden in the notification area\n"
        "  FILE.rvx        run the script without a window and quit at its end\n"
        "  --console       with FILE.rvx: print to standard output, errors to standard error,\n"
        "                  ask message and input on the terminal; exit status 1 after an error\n"
        "  --help          show this text\n"
        "  --version       show the version\n");
}

QString VersionText() { return QStringLiteral("rendavoxil 1.0\n"); }
