#!/usr/bin/env bash
# A wine session shared by the tests of the Windows program: one private desktop (Xvfb, openbox, a tray host)
# and one wine prefix, made once per test run and kept up (wineboot is the slow part) until it is stopped:
#   wine-session.sh start DIR           starts the desktop, makes the prefix DIR/prefix, keeps its server up
#   wine-session.sh run DIR COMMAND...  runs COMMAND in the session: DISPLAY, WINEPREFIX, WINE (the loader),
#                                       WINESERVER and WINE_SESSION_DIR set
#   wine-session.sh stop DIR            ends the session's processes (by their ids) and removes DIR
#   wine-session.sh prefix DIR PREFIX   makes a further, fresh prefix on the session's desktop (PREFIX inside DIR:
#                                       stop ends its server too)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

. "$root/tools/wine-common.sh"

action="${1:?action: start, run, stop or prefix}"
dir="${2:?session folder}"
shift 2
case "$dir" in /*) ;; *) dir="$(pwd)/$dir" ;; esac

wine="$(find_wine_program wine64)"
wineserver="$(find_wine_program wineserver)"

# The environment of a wine program in the session, with the prefix given.
use_prefix() {
    use_wine_prefix "$1"
    export WINE="$wine" WINESERVER="$wineserver"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
}

use_session() {
    [ -f "$dir/display" ] || { echo "wine-session.sh: no session at $dir (start it first)" >&2; exit 2; }
    DISPLAY="$(cat "$dir/display")"
    export DISPLAY WINE_SESSION_DIR="$dir"
    use_prefix "$dir/prefix"
}

make_prefix() {
    rm -rf "$1" "$1.xdg"
    use_prefix "$1"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
}

case "$action" in
start)
    "$0" stop "$dir" 2>/dev/null || true
    mkdir -p "$dir"
    # The desktop lives as long as its holder: a loop that ends when the stop file appears.
    setsid "$root/tools/with-desktop.sh" bash -c \
        'echo "$DISPLAY" >"$1/display.new" && mv "$1/display.new" "$1/display"
         while [ ! -e "$1/stop" ]; do sleep 0.2; done' _ "$dir" </dev/null >"$dir/desktop.log" 2>&1 &
    echo $! >"$dir/desktop.pid"
    for _ in $(seq 1 600); do
        [ -f "$dir/display" ] && break
        sleep 0.1
    done
    use_session
    make_prefix "$dir/prefix"
    # Kept up between the programs the tests start, so that each start is quick.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    ;;
run)
    use_session
    # Wine's own processes that a program starts (its desktop, its services) outlive it and keep the streams
    # they were given: the command's output goes through a file, so that no pipe of the caller stays open.
    output="$(mktemp "$dir/output.XXXXXX")"
    status=0
    "$@" </dev/null >"$output" 2>&1 || status=$?
    cat "$output"
    rm -f "$output"
    exit $status
    ;;
prefix)
    use_session
    make_prefix "${1:?prefix folder}"
    ;;
stop)
    if [ -f "$dir/display" ]; then
        use_session
        "$wineserver" -k 2>/dev/null || true
        for prefix in "$dir"/*.xdg; do
            [ -d "$prefix" ] && WINEPREFIX="${prefix%.xdg}" "$wineserver" -k 2>/dev/null || true
        done
    fi
    if [ -f "$dir/desktop.pid" ]; then
        pid="$(cat "$dir/desktop.pid")"
        touch "$dir/stop"
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "wine-session.sh: unknown action $action" >&2
    exit 2
    ;;
esac
