// The settings file "Rendavoxil.rvs": key=value lines in the local code page, written with CR LF and read
// with CR LF, LF or CR.
// One value is looked up in the text read at start; one line is replaced or appended on each change.
#pragma once

#include "runtime/settingsreading.h"

#include <QString>

// Replaces the line of key in place (its own line end goes with it) or appends it; the other lines keep
// their bytes. The file is replaced whole or not at all (ReplaceFileContent); a missing file is created.
// 0 on success, -1 when the file cannot be read or written.
int writeSetting(const QString& path, const QString& key, const QString& value);

// What the window says when a change could not be written to the settings file at path.
QString SettingsNotSavedText(const QString& path);
