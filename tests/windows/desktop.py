"""What the tests of the Windows program under wine share: starting wine programs in the session of
tools/wine-session.sh (its environment is this process's), finding their windows with xdotool, keys, clicks,
the clipboard and screenshots."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

WINE = os.environ.get("WINE", "wine64")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=30.0, step=0.2):
    """Repeats probe until it gives a true value, which is returned; fails with what after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"{what}: not within {timeout:.0f} s")
        time.sleep(step)


def xdotool(*args, check_status=False):
    # A search dies with BadWindow when a window goes away under it: the caller repeats it.
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    if check_status and result.returncode != 0:
        raise Failure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout


def visible_windows(pid):
    return [int(w) for w in xdotool("search", "--onlyvisible", "--pid", pid).split()]


def window_name(window):
    return xdotool("getwindowname", window).strip()


def geometry(window):
    """x, y, width, height of a window on the screen."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    values = {}
    for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                       ("h", "Height")):
        m = re.search(label + r":\s+(-?\d+)", out)
        check(m, f"no geometry for window {window}")
        values[key] = int(m.group(1))
    return values["x"], values["y"], values["w"], values["h"]


def click_at(x, y, button=1):
    xdotool("mousemove", "--sync", x, y)
    time.sleep(0.2)
    xdotool("click", button, check_status=True)
    time.sleep(0.3)


def click_in(window, fx, fy, button=1):
    """Clicks at a place of a window given as fractions of its width and height."""
    x, y, w, h = geometry(window)
    click_at(x + int(w * fx), y + int(h * fy), button)


def key(*keys):
    for k in keys:
        xdotool("key", "--clearmodifiers", k, check_status=True)
        time.sleep(0.1)


def type_text(text):
    for line in text.split("\n"):
        if line:
            xdotool("type", "--delay", 30, line, check_status=True)
        key("Return")


def active_window():
    out = xdotool("getactivewindow").strip()
    return int(out) if out else 0


def set_clipboard(text):
    # xclip stays in the background, holding the text, until another program takes the clipboard.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode("utf-8"), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def clipboard_text():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""


def screenshot(path):
    """The whole screen into a PNG, to be looked at (ImageMagick's import)."""
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", path], capture_output=True)


def start_wine(arguments, cwd, env=None):
    environment = dict(os.environ)
    environment.update(env or {})
    return subprocess.Popen([WINE, *arguments], cwd=cwd, env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def ended(process, timeout):
    try:
        process.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        return False


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait()


def run_steps(steps):
    """Runs named steps in order, each building on the ones before; stops at the first that fails."""
    for number, (name, function) in enumerate(steps):
        try:
            function()
        except Failure as failure:
            print(f"FAIL!  : {name}: {failure}")
            print(f"{number} passed, 1 failed, {len(steps) - number - 1} not run")
            return 1
        print(f"PASS   : {name}")
    print(f"{len(steps)} passed, 0 failed")
    return 0


def scratch_folder():
    return tempfile.mkdtemp(prefix="rendavoxil-wine-")
