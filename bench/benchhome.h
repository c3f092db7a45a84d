// A program directory of its own for a benchmark that opens the window: settings and script folders in a
// temporary folder, so that a benchmark never touches a real installation.
#pragma once

#include "runtime/startupvalues.h"

#include <QTemporaryDir>

inline void UseTemporaryProgramDirectory(const QTemporaryDir& home) {
    StartupValues values;
    values.programDirectory = home.path() + QLatin1Char('/');
    values.settingsFilePath = values.programDirectory + QStringLiteral("Rendavoxil.rvs");
    setStartupValues(values);
}
