// The desktop-integration switches in the current user's registry: the Run value that starts the program with
// "-autorun" at logon, and the ".rvx" file type under Software\Classes (the user's part of HKEY_CLASSES_ROOT).
#pragma once

#include <string>

namespace platform::win32 {

// The value name in the Run key: the program's file name without ".exe".
std::wstring runValueName(const std::wstring& programPath);
// The program path with backslashes, quoted when it holds a blank so that the system does not cut it there.
std::wstring commandPath(const std::wstring& programPath);

// Sets or deletes HKCU\Software\Microsoft\Windows\CurrentVersion\Run\<name> = <program> -autorun.
// Deleting a value that is not there succeeds. False when the key cannot be opened or written.
bool setRunValue(bool enabled, const std::string& programPath);

// Switched on: .rvx -> rvxfile, rvxfile\shell\open\command = <program> "%1", rvxfile\DefaultIcon = the icon in
// the program's folder. Switched off: the open command becomes notepad.exe "%1"; the type and the icon stay.
bool setRvxFileType(bool enabled, const std::string& programPath);

} // namespace platform::win32
