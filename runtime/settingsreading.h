// Reading the settings file "Rendavoxil.rvs": its whole text, and one key's value in that text. Below the
// window so that features can read their own settings too.
#pragma once

#include <QString>

// The whole settings file as text (empty when it is missing or cannot be read).
QString ReadSettingsText(const QString& path);

// The value of key in the settings text: the first "key=" anywhere, up to the next line end (CR LF, LF or
// CR), trimmed of blanks and tabs. Empty when the key is missing or no line end follows its value.
QString readSetting(const QString& text, const QString& key);
// Whether the settings text has a "key=" at all (readSetting cannot tell a missing key from an empty value).
bool hasSetting(const QString& text, const QString& key);
