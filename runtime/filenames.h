// File names as the system spells them. The script code page is for the contents of files only: names
// on the command line, in the environment, in settings and in dialogs all pass through these.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The system's file-name encoding (UTF-8 on Linux) to text and back.
QString FileNameFromSystem(const QByteArray& bytes);
QByteArray FileNameToSystem(const QString& name);
// A path for the platform layer.
std::string PlatformFileName(const QString& name);
