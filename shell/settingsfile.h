// The settings file "Rendavoxil.rvs": key=value lines in the local code page, written with CR LF and read
// with CR LF, LF or CR.
// One value is looked up in the text read at start; one line is replaced or appended on each change.
#pragma once

#include <QString>

// The whole settings file as text (empty when it is missing or cannot be read).
QString ReadSettingsText(const QString& path);

// The value of key in the settings text: the first "key=" anywhere, up to the next line end (CR LF, LF or
// CR), trimmed of blanks and tabs. Empty when the key is missing or no line end follows its value.
QString readSetting(const QString& text, const QString& key);

// Replaces the line of key in place (its own line end goes with it) or appends it; the other lines keep
// their bytes. The file is rewritten through a temporary file in
// the same folder, so a failed write never leaves half a file; a missing file is created.
// 0 on success, -1 when the file cannot be read or written.
int writeSetting(const QString& path, const QString& key, const QString& value);
