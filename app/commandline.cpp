/*
 * Sorts the arguments in a single pass, so options are recognised wherever they stand and set
 * flags without being checked against each other.
 */
#include "commandline.h"

#include "buildinfo.h"
#include "helptext.h"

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
        else if (arg == QLatin1String("--platform"))
            line.platform = true;
        else if (arg == QLatin1String("--gnome-extension"))
            line.shellExtension = true;
        else
            rest.append(arg);
    }
    // Later leftovers are dropped silently: "a.rvx --console b.rvx" launches a.rvx. An unknown
    // option is a leftover too and can become the launch argument.
    if (!rest.isEmpty()) line.launchArgument = rest.first();
    return line;
}

QString HelpText() {
    return QString::fromUtf8(kHelpText);
}

// Joined by the compiler, so the macro has to be a string literal.
QString VersionText() {
    return QStringLiteral("rendavoxil " RENDAVOXIL_VERSION "\n");
}
