// Paths written in scripts and settings may use "\" or "/"; on Linux both are separators.
#pragma once

#include <QString>

QString ToPlatformPath(const QString& scriptPath);
