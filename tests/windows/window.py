#!/usr/bin/env python3
"""The window of the Windows program under wine, used as a user would: a script typed into the editor and run
with the button, and again with the system-wide Ctrl+E while another program has the focus; a message dialog
answered with Enter and with Escape; the output pane read through the clipboard; a second start that replaces
the first, and a start with a script file that runs it without a window and replaces nobody; the tray icon's
menu ending the program. Runs inside tools/wine-session.sh.
    window.py PROGRAM SCREENSHOT_FOLDER (where screenshots of each step go, to be looked at)"""

import os
import re
import signal
import subprocess
import sys
import time

from desktop import (Failure, check, click_at, click_in, clipboard_text, ended, geometry, key, run_steps,
                     scratch_folder, screenshot, set_clipboard, start_wine, stop, type_text, visible_windows, wait_for, window_name,
                     active_window, xdotool)

PROGRAM, SHOTS = sys.argv[1], sys.argv[2]
os.makedirs(SHOTS, exist_ok=True)
TITLE = re.compile("^澜岫桌面编程")
# The window's default size and layout, as fractions of the window: the editor, the output pane, the run button.
EDITOR = (0.38, 0.55)
OUTPUT = (0.88, 0.3)  # the output pane, above the debugger's variables
RUN_BUTTON = (0.605, 0.0625)
SCRIPT = """for(int i=0;i<3;i++)
{
printf(i)
}
int r = message("go on?","yes","no")
printf(r)
filewrite("ran.txt","done","utf8")"""

home = scratch_folder()
marker = os.path.join(home, "ran.txt")
state = {}


def main_window(process):
    return wait_for("the main window",
                    lambda: next((w for w in visible_windows(process.pid) if TITLE.match(window_name(w))), None))


def start_program():
    state["first"] = start_wine([PROGRAM], home, {"RENDAVOXIL_HOME": home})
    state["window"] = main_window(state["first"])


def other_windows(process, known):
    return [w for w in visible_windows(process.pid) if w not in known]


def answer_message(answer_key):
    """Waits for the dialog of the script's message, answers it with a key and waits for the run's end."""
    process = state["current"]
    dialog = wait_for("the message dialog", lambda: next(iter(other_windows(process, [state["window"]])), None))
    screenshot(os.path.join(SHOTS, "message-dialog.png"))
    xdotool("windowactivate", "--sync", dialog)
    key(answer_key)
    wait_for("the end of the run (ran.txt)", lambda: os.path.exists(marker))


def output_pane_lines():
    """The output pane's text, copied to the clipboard as a user would."""
    placeholder = "(not copied yet)"
    set_clipboard(placeholder)
    xdotool("windowactivate", "--sync", state["window"])
    click_in(state["window"], *OUTPUT)
    key("ctrl+a", "ctrl+c")
    text = wait_for("the output pane's text on the clipboard",
                    lambda: (lambda t: t if t and t != placeholder else None)(clipboard_text()), timeout=10)
    return [line for line in text.replace("\r", "").split("\n") if line]


def type_and_run_with_button():
    state["current"] = state["first"]
    xdotool("windowactivate", "--sync", state["window"])
    click_in(state["window"], *EDITOR)
    type_text(SCRIPT)
    screenshot(os.path.join(SHOTS, "typed-script.png"))
    click_in(state["window"], *RUN_BUTTON)
    answer_message("Return")  # the first button: 0
    lines = output_pane_lines()
    check(lines == ["0", "1", "2", "0"], f"output pane after the button: {lines}")
    screenshot(os.path.join(SHOTS, "after-run.png"))


def ctrl_e_from_another_program():
    os.remove(marker)
    # wine starts notepad as a process of its own, not the one it was asked from.
    state["notepad"] = start_wine(["notepad"], home)
    editor = wait_for("notepad's window",
                      lambda: next((int(w) for w in xdotool("search", "--onlyvisible", "--class", "notepad.exe").split()), None))
    state["notepad pid"] = int(xdotool("getwindowpid", editor).strip() or 0)
    xdotool("windowactivate", "--sync", editor)
    wait_for("notepad with the focus", lambda: active_window() == editor, timeout=10)
    key("ctrl+e")
    answer_message("Escape")  # like closing the box: 1
    check(os.path.exists(marker), "Ctrl+E did not run the script")
    lines = output_pane_lines()
    check(lines == ["0", "1", "2", "1"], f"output pane after Ctrl+E: {lines}")
    end_notepad()


def end_notepad():
    if state.get("notepad pid"):
        os.kill(state.pop("notepad pid"), signal.SIGKILL)


def second_start_replaces_first():
    second = start_wine([PROGRAM], home, {"RENDAVOXIL_HOME": home})
    state["second"] = second
    check(ended(state["first"], 30), "the first instance still runs after a second start")
    state["window"] = main_window(second)
    check(second.poll() is None, "the second instance ended too")


def script_file_runs_beside_the_window():
    """A start with a script's path (as a double-click on a .rvx file does) runs it without a window and ends, and
    replaces nobody."""
    script = os.path.join(home, "file run.rvx")
    done = os.path.join(home, "file-run.txt")
    with open(script, "w", encoding="utf-8") as file:
        file.write('filewrite("file-run.txt","ran","utf8")\n')
    run = start_wine([PROGRAM, script], home, {"RENDAVOXIL_HOME": home})
    check(ended(run, 30), "the file run did not end by itself")
    check(os.path.exists(done), "the file run did not run its script")
    check(state["second"].poll() is None, "the file run ended the running instance")


def tray_menu_quits():
    try:
        icon = wait_for("the tray icon", tray_icon)
    except Failure as failure:
        screenshot(os.path.join(SHOTS, "no-tray-icon.png"))
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        raise Failure(f"{failure}; the trays and icons: " +
                      " | ".join(line.strip() for line in tree.splitlines() if "tray" in line or "explorer" in line))
    # On a loaded machine a right click may open no menu, or the menu may still be laid out when it first maps
    # and a click then misses its entry: wait until its place holds still, and open it again while the program
    # lives on.
    attempts = 4
    for attempt in range(attempts):
        x, y, w, h = geometry(icon)
        before = set(visible_windows(state["second"].pid))
        click_at(x + w // 2, y + h // 2, button=3)
        try:
            menu = wait_for("the tray icon's menu",
                            lambda: next(iter(set(visible_windows(state["second"].pid)) - before), None), timeout=15)
            place = wait_for("the tray icon's menu at rest", lambda: settled_geometry(menu), timeout=10)
        except Failure:
            screenshot(os.path.join(SHOTS, f"no-tray-menu-{attempt + 1}.png"))
            if attempt == attempts - 1:
                raise
            key("Escape")
            continue
        screenshot(os.path.join(SHOTS, "tray-menu.png"))
        mx, my, mw, mh = place
        click_at(mx + mw // 2, my + mh * 5 // 6)  # the last of its three entries: 退出程序
        if ended(state["second"], 10 if attempt < attempts - 1 else 20):
            return
        key("Escape")  # a menu left open by a missed click
        time.sleep(0.5)
    check(False, "the program still runs after 退出程序 in the tray menu")


def settled_geometry(window):
    """The window's place once two readings a moment apart agree; None while it still moves or grows."""
    first = geometry(window)
    time.sleep(0.3)
    return first if geometry(window) == first else None


def tray_icon():
    """The docked icon of the notification area (wine's explorer hosts it inside the tray host)."""
    for tray in xdotool("search", "--class", "trayer").split():
        tree = subprocess.run(["xwininfo", "-tree", "-id", tray], capture_output=True, text=True).stdout
        m = re.search(r"^\s+(0x[0-9a-f]+) .*\"explorer\.exe\" \"explorer\.exe\"\)\s+(\d+)x(\d+)", tree, re.M)
        if m and int(m.group(2)) > 1:
            return int(m.group(1), 16)
    return None


try:
    status = run_steps([
        ("the window opens", start_program),
        ("a typed script runs with the run button; Enter answers its message", type_and_run_with_button),
        ("Ctrl+E runs it while another program has the focus; Escape answers", ctrl_e_from_another_program),
        ("a second start replaces the first", second_start_replaces_first),
        ("a script file's run replaces nobody", script_file_runs_beside_the_window),
        ("the tray icon's menu ends the program", tray_menu_quits),
    ])
finally:
    end_notepad()
    for name in ("first", "second", "notepad"):
        if name in state:
            stop(state[name])
sys.exit(status)
