#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox as window manager and a tray host, then stops them.
# RVX_DESKTOP_TRAY=0 leaves the tray host out (a desktop without a notification area).
set -euo pipefail

fifo="$(mktemp -u)"
mkfifo "$fifo"
# Xvfb picks a free display number itself and writes it to the descriptor given with -displayfd.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$fifo"
rm -f "$fifo"
cleanup() {
    kill "${tray_pid:-}" "${wm_pid:-}" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

export DISPLAY=":$number"
# The private X server is the desktop, also when this runs inside a Wayland session: the program would choose
# the session's compositor otherwise.
unset WAYLAND_DISPLAY SWAYSOCK RENDAVOXIL_PLATFORM
# On a loaded machine a client can be turned away just after the server said its number: wait until it answers.
for _ in $(seq 1 300); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done
# Starts a command in the background until the check given holds, at most three times: on a loaded machine the
# window manager and the tray host have both been seen to end at their start (unable to open the display). Leaves
# the command's process id in started_pid; fails when the check never held.
start_until() {
    local check="$1"
    shift
    for _ in 1 2 3; do
        "$@" >/dev/null 2>&1 &
        started_pid=$!
        for _ in $(seq 1 300); do
            "$check" && return 0
            kill -0 "$started_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$started_pid" 2>/dev/null || true
    done
    return 1
}
# The window manager has marked the screen as its own; tests that move the focus need it.
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"; }
# The tray host's window is up: programs that start before it put their icons elsewhere.
tray_host_up() { xdotool search --onlyvisible --class trayer >/dev/null 2>&1; }

start_until window_manager_up openbox || echo "with-desktop.sh: the window manager did not start" >&2
wm_pid=$started_pid
if [ "${RVX_DESKTOP_TRAY:-1}" != 0 ]; then
    start_until tray_host_up trayer --edge top --align right --widthtype pixel --width 120 --height 24 ||
        echo "with-desktop.sh: the tray host did not start" >&2
    tray_pid=$started_pid
fi

set +e
"$@"
status=$?
set -e
exit $status
