#!/usr/bin/env python3
"""The Windows installer in a fresh wine prefix, for the current user and for every user: a silent install, the
installed program's console mode and window, a silent uninstall, and nothing of the installation left (its
folder, its Start menu entry, its uninstall entry, and the program's own options when they name it).
It makes its own prefix on a desktop of its own (tools/with-desktop.sh), so that its window and tray icon meet
nobody else's; WINE and WINESERVER name wine's loader and server.
    installer.py SETUP_EXE PREFIX_FOLDER"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from desktop import WINE, Failure, check, run_steps, scratch_folder, visible_windows, wait_for, window_name

SETUP, PREFIX = sys.argv[1], os.path.abspath(sys.argv[2])
WINESERVER = os.environ.get("WINESERVER", "wineserver")
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Rendavoxil"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
home = scratch_folder()


# No desktop entries or MIME types in the user's home, no offers to download Mono or Gecko.
ENVIRONMENT = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEARCH="win64",
                   WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=", XDG_DATA_HOME=PREFIX + ".xdg/data",
                   XDG_CONFIG_HOME=PREFIX + ".xdg/config", XDG_CACHE_HOME=PREFIX + ".xdg/cache")


def wine(*args, timeout=120, env=None):
    # Wine's own processes outlive the program and keep its streams: they get none of this test's pipes.
    with tempfile.TemporaryFile() as out:
        result = subprocess.run([WINE, *args], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                timeout=timeout, env=dict(ENVIRONMENT, **(env or {})), cwd=home)
        out.seek(0)
        result.stdout = out.read()
    return result


def settle():
    """Waits until every program of the prefix has ended (an uninstaller goes on in a copy of itself)."""
    subprocess.run([WINESERVER, "-w"], env=ENVIRONMENT, timeout=120)


def registry_value(root, key, name):
    out = wine("reg", "query", f"{root}\\{key}", "/v", name).stdout.decode("utf-8", "replace")
    m = re.search(rf"^\s*{re.escape(name)}\s+REG_\w+\s+(.*?)\s*$", out, re.M)
    return m.group(1) if m else None


def unix_path(windows_path):
    return wine("winepath", "-u", windows_path).stdout.decode().strip()


def fresh_prefix():
    remove_prefix()
    check(wine("wineboot", "--init", timeout=300).returncode == 0, "wineboot did not make the prefix")
    settle()


def remove_prefix():
    subprocess.run([WINESERVER, "-k"], env=ENVIRONMENT, stderr=subprocess.DEVNULL)
    shutil.rmtree(PREFIX, ignore_errors=True)
    shutil.rmtree(PREFIX + ".xdg", ignore_errors=True)


def case(mode, root):
    """The steps of one install mode; root is the registry root the installer writes its entry under."""
    where = {}

    def install():
        check(wine(SETUP, "/S", f"/{mode}").returncode == 0, "the installer did not end with 0")
        settle()
        folder = registry_value(root, UNINSTALL_KEY, "InstallLocation")
        check(folder, f"no uninstall entry under {root}")
        where["folder"] = unix_path(folder)
        where["windows folder"] = folder
        for name in ("Rendavoxil.exe", "Qt5Widgets.dll", "libstdc++-6.dll", "platforms/qwindows.dll",
                     "translations/qtbase_zh_CN.qm", "Learn/user-guide.md", "licences/Qt.txt", "uninstall.exe"):
            check(os.path.isfile(os.path.join(where["folder"], name)), f"{name} is not installed")
        programs = unix_path(shell_folder(mode))
        where["shortcut"] = os.path.join(programs, "Rendavoxil.lnk")
        check(os.path.isfile(where["shortcut"]), f"no Start menu entry at {where['shortcut']}")

    def console_run():
        # On a Chinese system (ANSI code page 936), whose editors save scripts in GBK.
        with open(os.path.join(home, "hello.rvx"), "w", encoding="gbk") as script:
            script.write('printf("你好")\nprintf(encode("",""))\n')
        program = os.path.join(where["folder"], "Rendavoxil.exe")
        result = wine(program, "--console", "hello.rvx", timeout=60, env={"LC_ALL": "zh_CN.GBK"})
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        check(result.returncode == 0 and out == "你好\n8ef6c575308ba1783d970bc5beb8a54a\n",
              f"the installed console run gave {result.returncode} and {out!r}")

    def window_keeps_user_files_apart():
        program = os.path.join(where["folder"], "Rendavoxil.exe")
        process = subprocess.Popen([WINE, program], env=ENVIRONMENT, cwd=home,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_for("the installed program's window",
                     lambda: any(window_name(w).startswith("澜岫桌面编程") for w in visible_windows(process.pid)))
            appdata = unix_path(wine("cmd", "/c", "echo %APPDATA%").stdout.decode().strip())
            wait_for("RVXFiles in the user's folder",
                     lambda: os.path.isdir(os.path.join(appdata, "Rendavoxil", "RVXFiles")), timeout=10)
            check(not os.path.exists(os.path.join(where["folder"], "RVXFiles")),
                  "the installed program keeps the user's scripts beside itself")
        finally:
            process.kill()
            process.wait()
        settle()

    def uninstall():
        # The program's own options, as its settings page writes them for this installation.
        program = where["windows folder"] + "\\Rendavoxil.exe"
        wine("reg", "add", RUN_KEY, "/v", "Rendavoxil", "/d", f'"{program}" -autorun', "/f")
        wine("reg", "add", r"HKCU\Software\Classes\.rvx", "/ve", "/d", "rvxfile", "/f")
        wine("reg", "add", r"HKCU\Software\Classes\rvxfile\shell\open\command", "/ve", "/d", f'"{program}" "%1"',
             "/f")
        uninstaller = os.path.join(where["folder"], "uninstall.exe")
        check(wine(uninstaller, "/S").returncode == 0, "the uninstaller did not end with 0")
        settle()
        check(not os.path.exists(where["folder"]), f"left behind: {walk(where['folder'])}")
        check(not os.path.exists(where["shortcut"]), "the Start menu entry is left")
        check(registry_value(root, UNINSTALL_KEY, "InstallLocation") is None, "the uninstall entry is left")
        check(registry_value("HKCU", r"Software\Microsoft\Windows\CurrentVersion\Run", "Rendavoxil") is None,
              "the logon entry is left")
        check(wine("reg", "query", r"HKCU\Software\Classes\rvxfile").returncode != 0, "the .rvx file type is left")

    return [(f"{mode}: silent install", install), (f"{mode}: the installed console mode", console_run),
            (f"{mode}: the installed window keeps the user's files in the user's folder", window_keeps_user_files_apart),
            (f"{mode}: silent uninstall leaves nothing", uninstall)]


def shell_folder(mode):
    key = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
    if mode == "AllUsers":
        return registry_value("HKLM", key, "Common Programs")
    return registry_value("HKCU", key, "Programs")


def walk(folder):
    return [os.path.relpath(os.path.join(d, f), folder) for d, _, files in os.walk(folder) for f in files] or folder


try:
    status = run_steps([("a fresh wine prefix", fresh_prefix)] + case("CurrentUser", "HKCU") + case("AllUsers", "HKLM"))
finally:
    remove_prefix()
sys.exit(status)
