// File names as the system spells them. The script code page is for the contents of files only: names
// on the command line, in the environment, in settings and in dialogs all pass through these.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The platform layer's file-name encoding to text and back: the system's on Linux (UTF-8 as a rule), UTF-8 on
// Windows, whose backend names files in UTF-16 (a name the ANSI code page cannot write survives).
QString FileNameFromSystem(const QByteArray& bytes);
QByteArray FileNameToSystem(const QString& name);
// A path for the platform layer.
std::string PlatformFileName(const QString& name);
