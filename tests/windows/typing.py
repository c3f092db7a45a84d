#!/usr/bin/env python3
"""typetext from a console run of the Windows program into another program's window under wine (wine's
notepad), as a user would fill it: capitals, punctuation, accents, Chinese, an emoji beyond the 16-bit range, a
line break and a tab; the text is read back from notepad through the clipboard. Runs inside tools/wine-session.sh.
    typing.py PROGRAM"""

import os
import signal
import subprocess
import sys

from desktop import (WINE, check, clipboard_text, key, run_steps, scratch_folder, set_clipboard, start_wine, stop,
                     wait_for, xdotool)

PROGRAM = sys.argv[1]
FIRST = "Grüße, Zoë! @ 5€ 价格：一百 😀"
SECOND = "\tsecond line"
# "\n" after a "+" is a line feed; the tab stands in the quotes as it is.
SCRIPT = f"""showwindow("Notepad")
typetext("{FIRST}" + "\\n" + "{SECOND}")
"""

home = scratch_folder()
state = {}


def notepad_window():
    # wine's loader starts notepad as a process of its own: its window is found by its title.
    found = xdotool("search", "--onlyvisible", "--name", "^Untitled - Notepad$").split()
    return int(found[0]) if found else None


def start_notepad():
    state["loader"] = start_wine(["notepad"], home)
    state["window"] = wait_for("notepad's window", notepad_window)
    state["pid"] = int(xdotool("getwindowpid", state["window"]).strip() or 0)


def type_into_notepad():
    # No ANSI code page holds all of the text: the script is UTF-8, and says so.
    with open(os.path.join(home, "typing.rvx"), "w", encoding="utf-8") as script:
        script.write(SCRIPT)
    run = subprocess.run([WINE, PROGRAM, "--console", "typing.rvx"], cwd=home, capture_output=True, timeout=120,
                         env=dict(os.environ, RENDAVOXIL_HOME=home, RENDAVOXIL_CODEPAGE="UTF-8"))
    check(run.returncode == 0, f"the run failed: {run.stderr.decode('utf-8', 'replace')}")


def text_arrived():
    placeholder = "(not copied yet)"
    set_clipboard(placeholder)
    xdotool("windowactivate", "--sync", state["window"])
    key("ctrl+a", "ctrl+c")
    text = wait_for("notepad's text on the clipboard",
                    lambda: (lambda t: t if t and t != placeholder else None)(clipboard_text()), timeout=10)
    expected = FIRST + "\n" + SECOND
    check(text.replace("\r\n", "\n") == expected, f"notepad holds {text!r}, not {expected!r}")


status = 1
try:
    status = run_steps([
        ("notepad starts", start_notepad),
        ("a console run types into it", type_into_notepad),
        ("the text arrived as it was written", text_arrived),
    ])
finally:
    if state.get("pid"):
        os.kill(state["pid"], signal.SIGKILL)
    if "loader" in state:
        stop(state["loader"])
sys.exit(status)
