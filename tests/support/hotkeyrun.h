// The hotkey round of the compositor tests: the program's window, started as the tests' user, runs its default
// script on Ctrl+E while the painted client has the focus.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class CompositorUser;
class TestProcess;

// Writes the user's default script, which writes "by ctrl e" into the file whose path is returned; empty when the
// script cannot be written.
QString WriteCtrlEScript(const CompositorUser& user);

// Presses Ctrl+E through console scripts until marker exists, at most five times (a window that takes its keys as
// it starts can miss a first press); returns what the painted client received during the last press.
QStringList PressCtrlEUntilRun(CompositorUser& user, const QProcessEnvironment& session, TestProcess& painted,
                               const QString& marker);
