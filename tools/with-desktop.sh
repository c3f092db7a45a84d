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
# The window manager, up once it has marked the screen as its own; tests that move the focus need it. On a loaded
# machine it has been seen to end at its start (unable to open the display): it is started again then.
wm_ready=0
for _ in 1 2 3; do
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 300); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"; then
            wm_ready=1
            break
        fi
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ "$wm_ready" -eq 1 ] && break
    kill "$wm_pid" 2>/dev/null || true
done
[ "$wm_ready" -eq 1 ] || echo "with-desktop.sh: the window manager did not start" >&2
# The tray host, once its window is up: programs that start before it put their icons elsewhere. On a loaded
# machine it has been seen to end at its start; it is started again then.
if [ "${RVX_DESKTOP_TRAY:-1}" != 0 ]; then
    tray_ready=0
    for _ in 1 2 3; do
        trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
        tray_pid=$!
        for _ in $(seq 1 200); do
            if xdotool search --onlyvisible --class trayer >/dev/null 2>&1; then
                tray_ready=1
                break
            fi
            kill -0 "$tray_pid" 2>/dev/null || break
            sleep 0.1
        done
        [ "$tray_ready" -eq 1 ] && break
        kill "$tray_pid" 2>/dev/null || true
    done
    [ "$tray_ready" -eq 1 ] || echo "with-desktop.sh: the tray host did not start" >&2
fi

set +e
"$@"
status=$?
set -e
exit $status
